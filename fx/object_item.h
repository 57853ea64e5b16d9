// The object pool: 64 longer-lived, steerable presentation pieces (gates, win
// plates, count-ups, lamps), each a frame-driven script chosen by number.
//
// A starter takes n = getObjectNo(), writes active_flag, script_no, owner,
// step_no = 0, frame_count = 0 and the fields its script reads; it may keep n
// to steer the entry later (write a command step, or 99 to end it).
// Slot::controlObject (runObjectPool) advances every active entry once per
// frame in index order, right after the master mode step.
#pragma once

#include <string>

#include "engine/node.h"

class ObjectItem {
public:
    ObjectItem() = default;
    ObjectItem(const ObjectItem&) = default;
    ObjectItem& operator=(const ObjectItem&) = default;
    virtual ~ObjectItem();

    bool active_flag = false;    // in use; only active entries run
    eng::Node* owner = nullptr;  // node the script adds its sprites to
    unsigned script_no = 0;      // object script 0..41 (0 does nothing)
    int frame_count = 0;         // frames spent in the current step
    int time_frames = 0;         // duration parameter, frames
    unsigned step_no = 0;        // 0 start, the script's own steps, 99 end
    unsigned param_no = 0;       // variant, reel, line or z, per script
    float pos_x = 0.0f;          // position in the owner's space, design points
    float pos_y = 0.0f;
    float work_x = 0.0f;         // per-script work values (offsets, speeds)
    float work_y = 0.0f;
    float scale = 0.0f;          // current scale
    float rotation = 0.0f;       // current rotation, degrees clockwise
    float alpha = 0.0f;          // current opacity 0..255
    int value = 0;               // coin amount, delay or count, per script
    float param_a = 0.0f;        // float parameters and work values, per script
    float param_b = 0.0f;
    float param_c = 0.0f;
    float param_d = 0.0f;
    std::string sprite_name;     // names of the nodes the script creates or uses
    std::string sprite_name2;
    std::string sprite_name3;
    std::string sprite_name4;

    // Drops the entry when its owner is not a long-lived node: the master
    // layer, the HUD layer or the HUD's "id_personal". Each machine's close
    // routine calls it for every entry.
    void chackObject();

    // --- scripts (one frame each) ------------------------------------------------
    void mainObjectDummy();
};

constexpr int kObjectPoolSize = 64;
constexpr unsigned kObjectScriptCount = 42;  // script numbers 0..41
constexpr unsigned kObjectStepEnd = 99;

extern ObjectItem obj[kObjectPoolSize];

// Script number -> script; null = no script yet (the entry stays active and
// does nothing).
using ObjectScript = void (ObjectItem::*)();
extern const ObjectScript object_script_tbl[kObjectScriptCount];

// Lowest free entry; 63 when every entry is active.
int getObjectNo();

// One frame of every active entry, in index order (Slot::controlObject).
void runObjectPool();
