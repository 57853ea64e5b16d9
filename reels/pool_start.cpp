/*
 * Claims a slot in the effect or object pool, marks it active and returns a reference to the slot
 * itself, so the caller's later writes land in the pool.
 */
#include "reels/pool_start.h"

Effect& startEffectEntry(unsigned script, eng::Node* owner) {
    const int n = getEffectNo();
    Effect& e = effect[n];
    e.active_flag = true;
    e.reserved_flag = false;
    e.effect_no = n;
    e.script_no = script;
    e.step_no = kEffectStepStart;
    e.owner = owner;
    return e;
}

ObjectItem& startObjectEntry(unsigned script, eng::Node* owner) {
    ObjectItem& o = obj[getObjectNo()];
    o.active_flag = true;
    o.script_no = script;
    o.step_no = 0;
    o.frame_count = 0;
    o.owner = owner;
    return o;
}
