// The machines' picture tables: which atlas frames each reel symbol uses
// (names), and how each picture action shows them (actions). One block per
// machine, indexed by symbol id 0..13; each machine's row of kMachineDefs
// (machines/machine_defs.h) points at its own, and Picture (picture.cpp)
// reads them through the row.
#pragma once

#include "reels/picture_kinds.h"
#include "reels/reel_defs.h"

// --- picture name lists: [symbol] -> frame names, by picture index --------
// Classes in the names: 1 plain, 6 reach look, 8 highlight, 5 win frames,
// 3 landing (machine 1's long symbol only).
inline constexpr const char* kPicNames1_0[] = {
    "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png",
    "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png",
};
// The shared rows rely on the order plain, reach, highlight: SLOT_ROW_PLAIN shows index 0 or 1 and
// lays index 2 over the cell. An entry put in front of these would shift all three. The plain
// picture can sit at index 0 because a 0 in an action's effect or mask field means no overlay, so
// neither field ever needs to name it.
inline constexpr const char* kPicNames1_1[] = {
    "pic1_1_1.png", "pic1_6_1.png", "pic1_8_1.png",
};
inline constexpr const char* kPicNames1_2[] = {
    "pic2_1_1.png", "pic2_6_1.png", "pic2_8_1.png",
};
inline constexpr const char* kPicNames1_3[] = {
    "pic3_1_1.png", "pic3_6_1.png", "pic3_8_1.png",
};
inline constexpr const char* kPicNames1_4[] = {
    "pic4_1_1.png", "pic4_6_1.png", "pic4_8_1.png",
};
inline constexpr const char* kPicNames1_5[] = {
    "pic5_1_1.png", "pic5_6_1.png", "pic5_8_1.png",
};
inline constexpr const char* kPicNames1_6[] = {
    "pic6_1_1.png", "pic6_6_1.png", "pic6_8_1.png",
};
inline constexpr const char* kPicNames1_7[] = {
    "pic7_1_1.png", "pic7_6_1.png", "pic7_8_1.png",
};
inline constexpr const char* kPicNames1_8[] = {
    "pic8_1_1.png", "pic8_6_1.png", "pic8_8_1.png",
};
// Nineteen entries, because SLOT_ROW_ANIMATED plays 3..18: the three stills keep the places they
// have in the short lists, and sixteen win frames follow. A shorter list would leave the last
// indexes of that row without a name.
inline constexpr const char* kPicNames1_9[] = {
    "pic9_1_1.png", "pic9_6_1.png", "pic9_8_1.png", "pic9_5_000.png", "pic9_5_004.png", "pic9_5_008.png",
    "pic9_5_012.png", "pic9_5_016.png", "pic9_5_020.png", "pic9_5_024.png", "pic9_5_028.png",
    "pic9_5_032.png", "pic9_5_036.png", "pic9_5_040.png", "pic9_5_044.png", "pic9_5_048.png",
    "pic9_5_052.png", "pic9_5_056.png", "pic9_5_060.png",
};
// No win frames here, and SLOT_ROW_HIGHT asks for none: the paying look is still 0 with the
// highlight at index 2, so three entries cover every index the row uses.
inline constexpr const char* kPicNames1_10[] = {
    "pic10_1_1.png", "pic10_6_1.png", "pic10_8_1.png",
};
// From 028 on each picture is listed twice and so stays up for two steps of the animation: 028 at
// indexes 5 and 6, 032 at 7 and 8, up to 052 at 17 and 18. Nine different win pictures fill the
// sixteen places this way.
inline constexpr const char* kPicNames1_11[] = {
    "pic11_1_1.png", "pic11_6_1.png", "pic11_8_1.png", "pic11_5_000.png", "pic11_5_024.png",
    "pic11_5_028.png", "pic11_5_028.png", "pic11_5_032.png", "pic11_5_032.png", "pic11_5_036.png",
    "pic11_5_036.png", "pic11_5_040.png", "pic11_5_040.png", "pic11_5_044.png", "pic11_5_044.png",
    "pic11_5_048.png", "pic11_5_048.png", "pic11_5_052.png", "pic11_5_052.png",
};
// Actions address the entries by position, not by the number in the name: index 5 is picture 006,
// index 6 is 008. The numbers may therefore skip unevenly as long as 3..18 are filled.
inline constexpr const char* kPicNames1_12[] = {
    "pic12_1_1.png", "pic12_6_1.png", "pic12_8_1.png", "pic12_5_001.png", "pic12_5_002.png",
    "pic12_5_006.png", "pic12_5_008.png", "pic12_5_012.png", "pic12_5_016.png", "pic12_5_020.png",
    "pic12_5_024.png", "pic12_5_028.png", "pic12_5_032.png", "pic12_5_036.png", "pic12_5_040.png",
    "pic12_5_044.png", "pic12_5_048.png", "pic12_5_056.png", "pic12_5_064.png",
};
inline constexpr const char* kPicNames1_13[] = {
    "pic13_1_1.png", "pic13_1_2.png", "pic13_1_3.png", "pic13_1_4.png", "pic13_1_5.png", "pic13_6_1.png",
    "pic13_8_1.png", "pic13_3_1.png", "pic13_3_2.png", "pic13_3_3.png", "pic13_3_4.png", "pic13_3_5.png",
    "pic13_3_6.png", "pic13_3_7.png", "pic13_3_8.png", "pic13_3_9.png", "pic13_3_10.png", "pic13_3_11.png",
    "pic13_3_12.png", "pic13_3_13.png", "pic13_3_14.png", "pic13_5_18.png", "pic13_5_20.png",
    "pic13_5_21.png", "pic13_5_22.png", "pic13_5_23.png", "pic13_5_24.png", "pic13_5_25.png",
    "pic13_5_27.png", "pic13_5_28.png", "pic13_5_29.png", "pic13_5_30.png", "pic13_5_34.png",
    "pic13_5_36.png", "pic13_5_37.png",
};
// SLOT_ROW_EMPTY uses index 0 alone. With symbol 1's plain picture in the list, the empty symbol
// goes through the same lookup as the others.
inline constexpr const char* kPicNames2_0[] = {
    "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png",
    "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png",
};
inline constexpr const char* kPicNames2_1[] = {
    "pic1_1_1.png", "pic1_6_1.png", "pic1_8_1.png",
};
inline constexpr const char* kPicNames2_2[] = {
    "pic2_1_1.png", "pic2_6_1.png", "pic2_8_1.png",
};
inline constexpr const char* kPicNames2_3[] = {
    "pic3_1_1.png", "pic3_6_1.png", "pic3_8_1.png",
};
inline constexpr const char* kPicNames2_4[] = {
    "pic4_1_1.png", "pic4_6_1.png", "pic4_8_1.png",
};
inline constexpr const char* kPicNames2_5[] = {
    "pic5_1_1.png", "pic5_6_1.png", "pic5_8_1.png",
};
inline constexpr const char* kPicNames2_6[] = {
    "pic6_1_1.png", "pic6_6_1.png", "pic6_8_1.png",
};
inline constexpr const char* kPicNames2_7[] = {
    "pic7_1_1.png", "pic7_6_1.png", "pic7_8_1.png",
};
inline constexpr const char* kPicNames2_8[] = {
    "pic8_1_1.png", "pic8_6_1.png", "pic8_8_1.png",
};
inline constexpr const char* kPicNames2_9[] = {
    "pic9_1_1.png", "pic9_6_1.png", "pic9_8_1.png", "pic9_5_000.png", "pic9_5_004.png", "pic9_5_008.png",
    "pic9_5_012.png", "pic9_5_016.png", "pic9_5_020.png", "pic9_5_024.png", "pic9_5_028.png",
    "pic9_5_032.png", "pic9_5_036.png", "pic9_5_040.png", "pic9_5_044.png", "pic9_5_048.png",
    "pic9_5_052.png", "pic9_5_056.png", "pic9_5_060.png",
};
inline constexpr const char* kPicNames2_10[] = {
    "pic10_1_1.png", "pic10_6_1.png", "pic10_8_1.png",
};
// Unlike machine 1's list for this symbol, no picture is held: sixteen different names run from
// 000 at index 3 to 060 at index 18.
inline constexpr const char* kPicNames2_11[] = {
    "pic11_1_1.png", "pic11_6_1.png", "pic11_8_1.png", "pic11_5_000.png", "pic11_5_004.png",
    "pic11_5_008.png", "pic11_5_012.png", "pic11_5_016.png", "pic11_5_020.png", "pic11_5_024.png",
    "pic11_5_028.png", "pic11_5_032.png", "pic11_5_036.png", "pic11_5_040.png", "pic11_5_044.png",
    "pic11_5_048.png", "pic11_5_052.png", "pic11_5_056.png", "pic11_5_060.png",
};
inline constexpr const char* kPicNames2_12[] = {
    "pic12_1_1.png", "pic12_6_1.png", "pic12_8_1.png", "pic12_5_000.png", "pic12_5_004.png",
    "pic12_5_008.png", "pic12_5_012.png", "pic12_5_016.png", "pic12_5_020.png", "pic12_5_024.png",
    "pic12_5_028.png", "pic12_5_032.png", "pic12_5_036.png", "pic12_5_040.png", "pic12_5_044.png",
    "pic12_5_048.png", "pic12_5_052.png", "pic12_5_056.png", "pic12_5_060.png",
};
// There are only eleven different win pictures, 019 at index 3 to 059 at index 13. The last one is
// repeated up to index 18 to fill the range of SLOT_ROW_ANIMATED, so the animation rests on 059
// for its last six steps.
inline constexpr const char* kPicNames2_13[] = {
    "pic13_1_1.png", "pic13_6_1.png", "pic13_8_1.png", "pic13_5_019.png", "pic13_5_023.png",
    "pic13_5_027.png", "pic13_5_031.png", "pic13_5_035.png", "pic13_5_039.png", "pic13_5_043.png",
    "pic13_5_047.png", "pic13_5_051.png", "pic13_5_055.png", "pic13_5_059.png", "pic13_5_059.png",
    "pic13_5_059.png", "pic13_5_059.png", "pic13_5_059.png", "pic13_5_059.png",
};
inline constexpr const char* kPicNames3_0[] = {
    "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png",
    "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png", "pic1_1_1.png",
};
inline constexpr const char* kPicNames3_1[] = {
    "pic1_1_1.png", "pic1_6_1.png", "pic1_8_1.png",
};
inline constexpr const char* kPicNames3_2[] = {
    "pic2_1_1.png", "pic2_6_1.png", "pic2_8_1.png",
};
inline constexpr const char* kPicNames3_3[] = {
    "pic3_1_1.png", "pic3_6_1.png", "pic3_8_1.png",
};
inline constexpr const char* kPicNames3_4[] = {
    "pic4_1_1.png", "pic4_6_1.png", "pic4_8_1.png",
};
inline constexpr const char* kPicNames3_5[] = {
    "pic5_1_1.png", "pic5_6_1.png", "pic5_8_1.png",
};
inline constexpr const char* kPicNames3_6[] = {
    "pic6_1_1.png", "pic6_6_1.png", "pic6_8_1.png",
};
inline constexpr const char* kPicNames3_7[] = {
    "pic7_1_1.png", "pic7_6_1.png", "pic7_8_1.png",
};
inline constexpr const char* kPicNames3_8[] = {
    "pic8_1_1.png", "pic8_6_1.png", "pic8_8_1.png",
};
// The spacing is uneven: 004 is left out, 046 stands between 044 and 048, and 052 fills indexes 16
// to 18. What has to stay fixed is the count of nineteen.
inline constexpr const char* kPicNames3_9[] = {
    "pic9_1_1.png", "pic9_6_1.png", "pic9_8_1.png", "pic9_5_000.png", "pic9_5_008.png", "pic9_5_012.png",
    "pic9_5_016.png", "pic9_5_020.png", "pic9_5_024.png", "pic9_5_028.png", "pic9_5_032.png",
    "pic9_5_036.png", "pic9_5_040.png", "pic9_5_044.png", "pic9_5_046.png", "pic9_5_048.png",
    "pic9_5_052.png", "pic9_5_052.png", "pic9_5_052.png",
};
inline constexpr const char* kPicNames3_10[] = {
    "pic10_1_1.png", "pic10_6_1.png", "pic10_8_1.png",
};
// The names leap from 052 at index 11 to 072 at index 12. The leap costs no time, since the
// animation steps through indexes: 072 follows one step after 052.
inline constexpr const char* kPicNames3_11[] = {
    "pic11_1_1.png", "pic11_6_1.png", "pic11_8_1.png", "pic11_5_000.png", "pic11_5_008.png",
    "pic11_5_016.png", "pic11_5_024.png", "pic11_5_032.png", "pic11_5_040.png", "pic11_5_044.png",
    "pic11_5_048.png", "pic11_5_052.png", "pic11_5_072.png", "pic11_5_076.png", "pic11_5_080.png",
    "pic11_5_084.png", "pic11_5_088.png", "pic11_5_092.png", "pic11_5_104.png",
};
// After a leap from 008 to 048 the pictures 051 to 056 follow one by one at indexes 7 to 12; 060
// is then held from 13 to 18.
inline constexpr const char* kPicNames3_12[] = {
    "pic12_1_1.png", "pic12_6_1.png", "pic12_8_1.png", "pic12_5_000.png", "pic12_5_004.png",
    "pic12_5_008.png", "pic12_5_048.png", "pic12_5_051.png", "pic12_5_052.png", "pic12_5_053.png",
    "pic12_5_054.png", "pic12_5_055.png", "pic12_5_056.png", "pic12_5_060.png", "pic12_5_060.png",
    "pic12_5_060.png", "pic12_5_060.png", "pic12_5_060.png", "pic12_5_060.png",
};
// Without win frames this symbol needs SLOT_ROW_PLAIN; SLOT_ROW_ANIMATED would ask for indexes up
// to 18 in a list that ends at 2. The highlight has a different name here (8_2) but keeps its
// place at index 2.
inline constexpr const char* kPicNames3_13[] = {
    "pic13_1_1.png", "pic13_6_1.png", "pic13_8_2.png",
};

// Pastes the machine number into fourteen list names, in symbol order, because the position in the
// row is the symbol id. Each span takes its length from its array, 3 for symbol 1 and 19 for
// symbol 9, so an index can be checked against the real end of the list. The spans only point at
// the arrays, which exist for the whole run of the program.
#define SLOT_PIC_NAME_ROW(m)                                                                              \
    {                                                                                                     \
        kPicNames##m##_0, kPicNames##m##_1, kPicNames##m##_2, kPicNames##m##_3, kPicNames##m##_4,          \
            kPicNames##m##_5, kPicNames##m##_6, kPicNames##m##_7, kPicNames##m##_8, kPicNames##m##_9,      \
            kPicNames##m##_10, kPicNames##m##_11, kPicNames##m##_12, kPicNames##m##_13                     \
    }
// The actions hold bare indexes into these lists, so a list and its symbol's row in
// kKanzashiPicActions have to be changed together.
inline constexpr PicNameList kKanzashiPicNames[kSymbolIds] = SLOT_PIC_NAME_ROW(1);
inline constexpr PicNameList kNangokuPicNames[kSymbolIds] = SLOT_PIC_NAME_ROW(2);
inline constexpr PicNameList kSengokuPicNames[kSymbolIds] = SLOT_PIC_NAME_ROW(3);
#undef SLOT_PIC_NAME_ROW

// --- picture actions -----------------------------------------------------------------

// Rows shared by the machines.
#define SLOT_GATES {0, 0, 0, 0, kPicActGateClose}, {0, 0, 0, 0, kPicActGateOpen}, \
                   {0, 0, 0, 0, kPicActGateCloseHalf}, {0, 0, 0, 0, kPicActGateOpenFull}
// An entry that does nothing must still stand in its place, as the position in a row is the action
// number. The shared rows use it for actions 2 and 5; the four gate entries end each row as
// actions 7..10.
#define SLOT_NONE {0, 0, 0, 0, kPicActNothing}
// Equal first and last make a still: SLOT_SHOW(1) becomes {1, 1, 0, 0, kPicActShow}, picture 1
// without effect or highlight.
#define SLOT_SHOW(i) {i, i, 0, 0, kPicActShow}
// symbol 0
#define SLOT_ROW_EMPTY {SLOT_SHOW(0), SLOT_SHOW(0), SLOT_NONE, SLOT_SHOW(0), SLOT_SHOW(0), SLOT_NONE, SLOT_SHOW(0), SLOT_GATES}
// symbols 1..8 (and 13 on machine 3)
#define SLOT_ROW_PLAIN {SLOT_SHOW(0), SLOT_SHOW(1), SLOT_NONE, SLOT_SHOW(0), {0, 0, 0, 2, kPicActShow}, SLOT_NONE, SLOT_SHOW(0), SLOT_GATES}
// symbols 9, 11, 12 (and 13 on machine 2): the win frames play once
#define SLOT_ROW_ANIMATED {SLOT_SHOW(0), SLOT_SHOW(1), SLOT_NONE, SLOT_SHOW(0), {3, 18, 0, 2, kPicActShow}, SLOT_NONE, SLOT_SHOW(0), SLOT_GATES}
// symbol 10: the high-chance start shows its text
#define SLOT_ROW_HIGHT {SLOT_SHOW(0), SLOT_SHOW(1), SLOT_NONE, {0, 0, 0, 0, kPicActHightText}, {0, 0, 0, 2, kPicActShow}, SLOT_NONE, SLOT_SHOW(0), SLOT_GATES}
// machine 1's long symbol: its own landing and win animations
#define SLOT_ROW_LONG1 {{0, 4, 0, 0, kPicActShow}, SLOT_SHOW(5), {7, 20, 0, 0, kPicActShow}, SLOT_SHOW(0), {21, 34, 0, 6, kPicActLoop}, SLOT_NONE, SLOT_SHOW(0), SLOT_GATES}

// Symbols 0..12 in id order; a row inserted here would shift every id behind it. Symbol 13 is the
// one that differs between the machines, so each table adds it itself. The row macros are expanded
// where this one is used, which is why they may be undefined only after the last table.
#define SLOT_ROWS_COMMON SLOT_ROW_EMPTY, SLOT_ROW_PLAIN, SLOT_ROW_PLAIN, SLOT_ROW_PLAIN, SLOT_ROW_PLAIN, \
    SLOT_ROW_PLAIN, SLOT_ROW_PLAIN, SLOT_ROW_PLAIN, SLOT_ROW_PLAIN, SLOT_ROW_ANIMATED, SLOT_ROW_HIGHT, \
    SLOT_ROW_ANIMATED, SLOT_ROW_ANIMATED

// Row 13 is the only one with a landing animation (action 2) and the only one whose win display
// loops. Its highest index, 34, is the last entry of kPicNames1_13.
inline constexpr PicActionRow kKanzashiPicActions[kSymbolIds] = {SLOT_ROWS_COMMON, SLOT_ROW_LONG1};
// Symbol 13 can share the animated row because kPicNames2_13 is padded to nineteen entries.
inline constexpr PicActionRow kNangokuPicActions[kSymbolIds] = {SLOT_ROWS_COMMON, SLOT_ROW_ANIMATED};
// Here symbol 13 wins like symbols 1..8, as a still with its highlight.
inline constexpr PicActionRow kSengokuPicActions[kSymbolIds] = {SLOT_ROWS_COMMON, SLOT_ROW_PLAIN};

#undef SLOT_ROWS_COMMON
#undef SLOT_ROW_LONG1
#undef SLOT_ROW_HIGHT
#undef SLOT_ROW_ANIMATED
#undef SLOT_ROW_PLAIN
#undef SLOT_ROW_EMPTY
#undef SLOT_SHOW
#undef SLOT_NONE
#undef SLOT_GATES
