// Object pool: the entry record, the free-entry search and the per-frame
// dispatch. The object scripts themselves live beside their users.
#include "fx/object_item.h"

#include "app/slot.h"
#include "fx/effect.h"


ObjectItem::~ObjectItem() = default;

int getObjectNo() {
    for (int i = 0; i < kObjectPoolSize; ++i) {
        if (!obj[i].active_flag) return i;
    }
    return kObjectPoolSize - 1;
}

void ObjectItem::chackObject() {
    if (!active_flag) return;
    eng::Node* scene = Slot::getSlotScene();
    eng::Node* hud = Slot::getUILayer();
    eng::Node* personal = hud ? hud->getChildByName("id_personal") : nullptr;
    const bool long_lived = owner != nullptr && (owner == scene || owner == hud || owner == personal);
    if (long_lived) return;
    active_flag = false;
    owner = nullptr;
}

void ObjectItem::mainObjectDummy() {}

const ObjectScript object_script_tbl[kObjectScriptCount] = {
    &ObjectItem::mainObjectDummy,  // 0  nothing
    nullptr,                       // 1
    nullptr,                       // 2
    nullptr,                       // 3
    nullptr,                       // 4  gate, machine 1
    nullptr,                       // 5
    nullptr,                       // 6
    nullptr,                       // 7
    nullptr,                       // 8
    nullptr,                       // 9
    nullptr,                       // 10
    nullptr,                       // 11
    nullptr,                       // 12
    nullptr,                       // 13
    nullptr,                       // 14
    nullptr,                       // 15
    nullptr,                       // 16
    nullptr,                       // 17
    nullptr,                       // 18
    nullptr,                       // 19
    nullptr,                       // 20
    nullptr,                       // 21
    nullptr,                       // 22
    nullptr,                       // 23
    nullptr,                       // 24
    nullptr,                       // 25 gate, machine 2
    nullptr,                       // 26
    nullptr,                       // 27 gate, machine 3
    nullptr,                       // 28
    nullptr,                       // 29
    nullptr,                       // 30
    nullptr,                       // 31
    nullptr,                       // 32
    nullptr,                       // 33
    nullptr,                       // 34
    nullptr,                       // 35
    nullptr,                       // 36
    nullptr,                       // 37
    nullptr,                       // 38
    nullptr,                       // 39
    nullptr,                       // 40
    nullptr,                       // 41
};

void runObjectPool() {
    for (ObjectItem& o : obj) {
        if (!o.active_flag || o.script_no >= kObjectScriptCount) continue;
        if (ObjectScript script = object_script_tbl[o.script_no]) (o.*script)();
    }
}

