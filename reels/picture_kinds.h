// What a reel symbol's pictures are made of: the list of a symbol's frame
// names, and the picture actions that show them. The tables themselves are
// reels/picture_tables.h; a machine's row (machines/machine_defs.h) points at
// its own.
#pragma once

#include <cstdint>
#include <span>

// A symbol's frame names, by picture index.
using PicNameList = std::span<const char* const>;

// Action types.
enum PicActionType : uint8_t {
    kPicActNothing = 0,
    kPicActShow = 1,      // a still when first == last, else the frames once
    kPicActLoop = 2,      // the frames first..last in a loop
    kPicActGateClose = 10,
    kPicActGateOpen = 11,
    kPicActGateCloseHalf = 12,  // at opacity 128
    kPicActGateOpenFull = 13,   // at opacity 255
    kPicActHightText = 14,
};

// One entry: picture indexes into the symbol's name list (0 = none for the
// effect and highlight), and the type.
struct PicAction {
    uint8_t first;
    uint8_t last;
    uint8_t effect;
    uint8_t mask;  // highlight overlay
    uint8_t type;
};
constexpr int kPicActions = 11;  // actions 0..10; 5 is never asked for
using PicActionRow = PicAction[kPicActions];
