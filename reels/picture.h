// One cell of a reel: the symbol sprite, its effect and highlight overlays,
// and the two gate halves that can slide shut over it.
//
// 35 instances, the global `pic[reel][row]` (reel 0..4, row 0..6; rows 1..4
// are the visible ones), shared by the three machines. The reel motion and
// the win display never touch the sprites: they post a picture kind and a
// symbol (pending_kind, cell_symbol), and the machine frame's controlPic lets
// every cell apply what was posted once per frame (mainReelPic). How a kind
// looks for a symbol comes from the open machine's picture tables
// (reels/picture_tables.h, through each machine's row of kMachineDefs). Every node is found by name under the machine
// layer, first the reel's clipping node, then the named child.
#pragma once

#include <cstdint>
#include <string>

#include "reels/reel_defs.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// Picture kinds a cell can be posted.
enum PicKind : int {
    kPicKindNone = 0,
    kPicKindSpin = 10,        // strip symbol entering a running reel; reset of the win display
    kPicKindReach = 11,       // strip symbol entering a reel in the reach look
    kPicKindLanded = 12,      // the reel has landed
    kPicKindHightStart = 13,  // win display of a high-chance start
    kPicKindWin = 14,         // win display of a paying cell
    kPicKindStopIn = 15,      // one of the first six final symbols entering
    kPicKindGateClose = 16,
    kPicKindGateOpen = 17,
    kPicKindGateCloseHalf = 18,
    kPicKindGateOpenFull = 19,
};

// The picture of symbol s as a plain still ("pic<s>_1_1.png"; the empty symbol
// is drawn like symbol 1); empty for an id outside 0..13. The lifted copy of
// effect script 7 shows this picture of its param_no.
std::string reelSymbolPicture(int symbol);

// Name list entry `index` of symbol s on machine m (1..3); nullptr when any
// of the three is outside its table.
const char* picFrameName(int machine, int symbol, int index);

class Picture {
public:
    Picture() = default;
    virtual ~Picture() = default;

    int32_t pending_kind = 0;        // kind posted for the next frame, 0 = nothing
    int32_t cell_symbol = 0;         // symbol id to apply the posted kind with
    uint32_t cell_reel = 0;          // reel of the cell; also the delay factor of the highlight fade
    float base_x = 0.0f;             // rest position of the sprite in its clipping node
    float base_y = 0.0f;
    bool gate_closed = false;        // the gate halves are shut
    bool hight_text_shown = false;   // the high-chance text was started and not yet cleared
    std::string clip_node_name;      // "id_clipping1".."id_clipping5"
    std::string pic_name;            // "id_pic<reel>_<row>"
    std::string pic_eff_name;        // "id_pic_eff<reel>_<row>"
    std::string pic_mask_name;       // "id_pic_mask<reel>_<row>"
    std::string gate_l_name;         // "id_pic_gatel<reel>_<row>"
    std::string gate_r_name;         // "id_pic_gater<reel>_<row>"
    int32_t lift_effect_no = -1;     // effect entry of the lifted copy, -1 = none

    // Builds the cell: the sprite of picture index i of symbol s at (x, y) in
    // the clipping node, and the two hidden gate halves.
    void initReelPic(const std::string& clip, unsigned reel, unsigned row, int symbol, unsigned index, float x,
                     float y);
    // Applies a posted kind 10..19; any other kind stays posted.
    void mainReelPic();
    // Performs the open machine's action `act` for symbol s.
    void setReelPicAction(int symbol, unsigned act);
    void changeReelPicSprite(int symbol, unsigned first, unsigned last, unsigned eff, unsigned mask, bool restore,
                             unsigned count);
    void changeReelPicAnime(int symbol, unsigned first, unsigned last, unsigned eff, unsigned mask, float delay,
                            bool restore, unsigned loops);
    void closeReelPicGate(bool visible);
    void closeReelPicGate(bool visible, float opacity);
    void openReelPicGate(bool visible);
    void openReelPicGate(bool visible, float opacity);
    void setGateTexture(int look);
    void changeReelPicXY(float x, float y);
    void dispReelPic(bool visible);
    // Shows the reel sprite again and ends the lifted copy when it still runs.
    void returnReelPicPriority();
    // Hides the reel sprite and lifts a copy of symbol s above the frame at
    // (x, y) on the machine layer for `frames` frames.
    void changeReelPicPriority(int symbol, float x, float y, unsigned frames);
    void showHightText();

private:
    eng::Node* clipNode() const;
    eng::Sprite* replaceSprite(int symbol, unsigned first);
    void slideGates(bool close, bool visible, const float* opacity);
};

extern Picture (&pic)[kReels][kStopRows];
