// The effect pool: 768 short-lived visual effects, each a small frame-driven
// script chosen by number.
//
// A starter takes n = getEffectNo(), writes active_flag, effect_no = n,
// script_no, step_no = 0, reserved_flag = false, owner and the parameters its
// script reads, and forgets the entry. Slot::controlEffect (runEffectPool)
// advances every active entry once per frame in index order, right after the
// object pool. A script removes its own nodes and frees its entry at step 99.
//
// Steps: 0 start (builds sprite_name = "id_eff<effect_no>" and its nodes),
// 1.. the script's own, 98 wait until time_frames then end, 99 end.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/node.h"
#include "engine/sprite.h"

// Blending of an effect sprite.
enum EffectBlend : int {
    kBlendPlain = 0,     // normal
    kBlendAdd = 1,       // additive (source alpha, one)
    kBlendAlphaBoth = 2, // both factors source alpha (770, 770)
};

// Where and how an effect sprite shows. Written with designated
// initialisers, so a swapped argument cannot compile silently:
//   entryEffectSprite(owner, "star_1.png", sprite_name,
//                     {.x = pos_x, .y = pos_y, .z = z_order, .blend = kBlendAdd});
struct EffectLook {
    float x = 0.0f;          // position in the owner's space, design points
    float y = 0.0f;
    int z = 0;               // z among the owner's children
    float scale = 1.0f;      // uniform scale
    float rotation = 0.0f;   // degrees clockwise
    float opacity = 255.0f;  // 0..255 (low 8 bits taken)
    int blend = kBlendPlain; // EffectBlend
    bool visible = true;
    bool flip_x = false;     // mirrored left to right
    bool flip_y = false;     // mirrored top to bottom
};

// What an object script writes into an effect it starts: parameters it does
// not mention are 0.
struct EffectStart {
    float x = 0.0f;       // pos_x, pos_y
    float y = 0.0f;
    int time_frames = 0;  // T
    int z = 0;            // z_order
    int param_no = 0;     // p
    float a = 0.0f;       // param_a .. param_d
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
};

class Effect {
public:
    Effect() = default;
    Effect(const Effect&) = default;
    Effect& operator=(const Effect&) = default;
    virtual ~Effect();

    eng::Node* owner = nullptr;  // node the script adds its sprites to
    bool active_flag = false;    // in use; only active entries run
    bool reserved_flag = false;  // written false by every starter; nothing reads it
    int steps = 1;               // script steps a frame (fx_start_steps when started)
    int effect_no = 0;           // the entry's own index, for unique node names
    unsigned script_no = 0;      // effect script 0..76 (0 does nothing)
    unsigned step_no = 0;        // 0 start, 1.. script steps, 98 wait out, 99 end
    int frame_count = 0;         // frames spent in the current step
    int time_frames = 0;         // duration parameter, frames
    int z_order = 0;             // z of the sprites the script adds
    float pos_x = 0.0f;          // position in the owner's space, design points
    float pos_y = 0.0f;
    float speed_x = 0.0f;        // per-frame velocity or offset, points
    float speed_y = 0.0f;
    float scale = 1.0f;          // current scale
    float rotation = 0.0f;       // current rotation, degrees clockwise
    float alpha = 255.0f;        // current opacity 0..255
    int param_no = 0;            // integer parameter, usually a picture index
    float param_a = 0.0f;        // float parameters, meaning per script
    float param_b = 0.0f;
    float param_c = 0.0f;
    float param_d = 0.0f;
    std::string sprite_name;     // the script's main node
    std::string sprite_name2;    // a second node (clipping node or second sprite)

    // Drops the entry when its owner is not a long-lived layer (the master
    // layer or the HUD); its nodes go away with the closing machine layer.
    // Each machine's close routine calls it for every entry.
    void chackObject();

    // --- scripts (one frame each; family files effect_<family>.cpp) ---------------
    void mainEffectDummy();
    void mainEffect001();  // coin burst
    void mainEffect002();  // thrown sparkle
    void mainEffect003();  // number picture
    void mainEffect004();  // fading circle
    void mainEffect005();  // star hold and fade
    void mainEffect006();  // turning flash
    void mainEffect007();  // lifted reel symbol
    void mainEffect008();  // win-line light
    void mainEffect009();  // shrinking flash
    void mainEffect010();  // rising star
    void mainEffect011();  // "WIN" lettering
    void mainEffect012();  // "GET" lettering
    void mainEffect013();  // drifting star
    void mainEffect014();  // rising roll with stars
    void mainEffect015();  // flashing picture
    void mainEffect016();  // symbol pulse, free-game wait
    void mainEffect017();  // expanding flash
    void mainEffect018();  // screen fade
    void mainEffect019();  // widening symbol
    void mainEffect020();  // quick screen fade
    void mainEffect021();  // symbol pulse
    void mainEffect022();  // symbol pulse and move
    void mainEffect023();  // long-symbol animation
    void mainEffect024();  // cherry spiral
    void mainEffect025();  // popping star
    void mainEffect026();  // turning flash until ended
    void mainEffect027();  // flying coin
    void mainEffect028();  // flying star
    void mainEffect029();  // frame highlight
    void mainEffect030();  // lantern lights
    void mainEffect031();  // light round a rectangle
    void mainEffect032();  // light trail piece
    void mainEffect033();  // long-symbol win animation
    void mainEffect034();  // win-line light while a long symbol shows
    void mainEffect035();  // big reel symbol
    void mainEffect036();  // shutter, lower half
    void mainEffect037();  // shutter, upper half
    void mainEffect038();  // jackpot multiplier display
    void mainEffect039();  // bonus-game gate
    void mainEffect040();  // bonus-game symbol column
    void mainEffect041();  // jackpot number
    void mainEffect042();  // star burst
    void mainEffect043();  // jackpot light
    void mainEffect044();  // operation hint
    void mainEffect045();  // bonus-game end display
    void mainEffect046();  // gate halves over the middle reels
    void mainEffect047();  // yellow cell frame
    void mainEffect048();  // full-screen fade
    void mainEffect049();  // butterfly
    void mainEffect050();  // dice blocks
    void mainEffect051();  // dice roll
    void mainEffect052();  // falling paper
    void mainEffect053();  // thrown item
    void mainEffect054();  // falling coin
    void mainEffect055();  // arcing star
    void mainEffect056();  // fish
    void mainEffect057();  // reel waiting
    void mainEffect058();  // bubbles around a wild
    void mainEffect059();  // rising bubble
    void mainEffect060();  // "continue" panel
    void mainEffect061();  // dice flash
    void mainEffect062();  // ring of sprites
    void mainEffect063();  // ring
    void mainEffect064();  // login start prompt
    void mainEffect065();  // dice face
    void mainEffect066();  // firework animation
    void mainEffect067();  // high chance zone text
    void mainEffect068();  // opening light
    void mainEffect069();  // gliding flower
    void mainEffect070();  // firework burst
    void mainEffect071();  // light beam
    void mainEffect072();  // side picture
    void mainEffect073();  // fire
    void mainEffect074();  // free-game text
    void mainEffect075();  // white flash
    void mainEffect076();  // multiplier picture

    // --- sprite operations ------------------------------------------------------------
    // The look forms every other form wraps.
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   const EffectLook& look);
    // Frames 0..last_index of the list, delay seconds each, 999 times.
    eng::Sprite* entryEffectSprite(eng::Node* owner, std::span<const char* const> frames, const std::string& name,
                                   int last_index, float delay, const EffectLook& look);
    // A clipping node clip_name at (look.x, look.y) with a width x height
    // window; the picture (or the animation) at (0, 0) inside it.
    eng::Sprite* entryEffectClip(eng::Node* owner, const std::string& picture, const std::string& name,
                                 const std::string& clip_name, float width, float height, const EffectLook& look);
    eng::Sprite* entryEffectClip(eng::Node* owner, std::span<const char* const> frames, const std::string& name,
                                 const std::string& clip_name, int last_index, float delay, float width, float height,
                                 const EffectLook& look);

    // The long forms the callers know:
    // All take the owner first. The setters and deleteEffectSprite do nothing
    // for an empty name; the creating operations have no such check.
    // blend: 0 normal, 1 additive (770, 1), 2 both factors 770.
    // Pass clip names as std::string: a bare string literal makes the call
    // ambiguous with the unclipped forms (it converts to their bool).

    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   bool visible, float x, float y, int z, int blend);
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   bool visible, float x, float y, int z, bool additive, float scale,
                                   float rotation, float opacity);
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   bool visible, float x, float y, int z, bool additive, float scale,
                                   float rotation, float opacity, bool flipX, bool flipY);
    // Frames 0..last_index of frames, delay seconds each, 999 times, back to
    // the first frame at the end.
    eng::Sprite* entryEffectSprite(eng::Node* owner, std::span<const char* const> frames, const std::string& name,
                                   int last_index, bool visible, float x, float y, int z, bool additive, float scale,
                                   float rotation, float opacity, float delay);
    // A clipping node clip_name at (x, y) with a width x height window centred
    // on it; the picture named name at (0, 0) inside. Returns the picture.
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   const std::string& clip_name, bool visible, float x, float y, int z, bool additive,
                                   float width, float height);
    eng::Sprite* entryEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                   const std::string& clip_name, bool visible, float x, float y, int z, bool additive,
                                   float width, float height, bool flipX, bool flipY);
    eng::Sprite* entryEffectSprite(eng::Node* owner, std::span<const char* const> frames, const std::string& name,
                                   const std::string& clip_name, int last_index, bool visible, float x, float y, int z,
                                   bool additive, float scale, float rotation, float opacity, float delay, float width,
                                   float height);

    // Removes name and creates it again (an empty name only skips the removal).
    eng::Sprite* changeEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                    bool visible, float x, float y, int z, int blend, float scale, float rotation,
                                    float opacity);
    eng::Sprite* changeEffectSprite(eng::Node* owner, const std::string& picture, const std::string& name,
                                    const std::string& clip_name, bool visible, float x, float y, int z,
                                    bool additive, float scale, float rotation, float opacity);

    eng::Sprite* createEffectSquareBlack(eng::Node* owner, const std::string& name, bool visible, float x, float y,
                                         int z, float scale, float rotation, float opacity, float width,
                                         float height);
    eng::Sprite* createEffectSquareWhite(eng::Node* owner, const std::string& name, bool visible, float x, float y,
                                         int z, float scale, float rotation, float opacity, float width,
                                         float height);

    // Position, visibility, scale, rotation, opacity (z is not applied).
    void setEffectSprite(eng::Node* owner, const std::string& name, bool visible, float x, float y, int z,
                         float scale, float rotation, float opacity);
    void setEffectSpriteDisp(eng::Node* owner, const std::string& name, bool visible);
    void setEffectSpriteDisp(eng::Node* owner, const std::string& name, const std::string& clip_name, bool visible);
    void setEffectSpritePosXY(eng::Node* owner, const std::string& name, float x, float y);
    // Clipping node to (x - dx, y - dy), the picture inside to (dx, dy): the
    // picture stays at (x, y) while the window moves.
    void setEffectSpritePosXY(eng::Node* owner, const std::string& name, const std::string& clip_name, float x,
                              float y, float dx, float dy);
    void setEffectSpriteScale(eng::Node* owner, const std::string& name, float scale);
    void setEffectSpriteScale(eng::Node* owner, const std::string& name, float scaleX, float scaleY);
    void setEffectSpriteScale(eng::Node* owner, const std::string& name, const std::string& clip_name, float scale);
    void setEffectSpriteRotation(eng::Node* owner, const std::string& name, float degrees);
    void setEffectSpriteRotation(eng::Node* owner, const std::string& name, const std::string& clip_name,
                                 float degrees);
    void setEffectSpriteAlpha(eng::Node* owner, const std::string& name, float opacity);
    void setEffectSpriteAlpha(eng::Node* owner, const std::string& name, const std::string& clip_name, float opacity);
    void setEffectSpriteParam(eng::Node* owner, const std::string& name, float scale, float rotation, float opacity);
    void setEffectSpriteName(eng::Node* owner, const std::string& name, const std::string& new_name);
    void setEffectSpriteAnchor(eng::Node* owner, const std::string& name, float ax, float ay);
    void deleteEffectSprite(eng::Node* owner, const std::string& name);
    // Removes name from inside clip_name, then clip_name itself.
    void deleteEffectSprite(eng::Node* owner, const std::string& name, const std::string& clip_name);

    // --- waits and step changes shared by the scripts --------------------------
    // "passes n": counts this frame, true once frame_count > n.
    bool countPast(int n) { return ++frame_count > n; }
    // "reaches n": counts this frame, true once frame_count >= n.
    bool countReach(int n) { return ++frame_count >= n; }
    void nextStep(unsigned step) {
        step_no = step;
        frame_count = 0;
    }
    // Step 0's common part: active, the first step, frame_count 0 and
    // sprite_name = "id_eff<effect_no>".
    void beginScript(unsigned first_step);
    // Step 99's common part: active_flag 0, step 0.
    void endScript();
    // Removes sprite_name and sprite_name2 from owner (a clipping node or a
    // home node takes its children with it), then endScript().
    void finish();
    // Steps 98 (wait out time_frames) and 99 (finish) as most scripts run
    // them; true when the step was one of the two.
    bool commonStep();
    // A node of its own under owner, named sprite_name, for scripts whose
    // children carry fixed names: several live entries then never reach into
    // each other's nodes.
    eng::Node* makeHome(float x, float y);
    eng::Node* home() const;

private:
    void runScreenFade(bool hold);
    void runSymbolPulse(bool free_game_wait);
    void runPulseAndMove(const char* second_picture);
    void runShutter(float direction);
    void runGlide(const char* picture, float growth);
};

constexpr int kEffectPoolSize = 768;
constexpr unsigned kEffectScriptCount = 77;  // script numbers 0..76

// Step numbers every effect script shares.
constexpr unsigned kEffectStepStart = 0;
constexpr unsigned kEffectStepWaitOut = 98;
constexpr unsigned kEffectStepEnd = 99;
// Machine 2's free-game cycle sends its wild bubbles (script 58) here when
// the reels have stopped: they burst and end.
constexpr unsigned kWildBubblesBurstStep = 5;

extern Effect (&effect)[kEffectPoolSize];

// Script number -> script; null = no script yet (the entry stays active and
// does nothing).
using EffectScript = void (Effect::*)();
extern const EffectScript effect_script_tbl[kEffectScriptCount];

// Lowest free entry; 767 when every entry is active.
int getEffectNo();
// Entries in use now (the state report and the soak's leak check).
int countActiveEffects();

// The one starter: takes getEffectNo()'s entry and writes active_flag,
// effect_no, script_no, step_no 0, reserved_flag, owner and steps
// (fx_start_steps); the caller then
// writes what the script reads. When the pool is full, the script still
// running in entry 767 is ended first with its nodes, so nothing stays on
// screen without a script.
Effect& startEffect(unsigned script, eng::Node* owner);
// The same, then every parameter of `start` (an object script's effect).
Effect& startEffect(unsigned script, eng::Node* owner, const EffectStart& start);

// Runs one entry's script once (the dispatch of a single entry).
void runEffectScript(Effect& e);

// Effect script numbers by name.
enum EffectScriptNo : unsigned {
    kEffCoinBurst = 1,
    kEffSparkle = 2,
    kEffNumberPicture = 3,
    kEffFadingCircle = 4,
    kEffStarHold = 5,
    kEffTurningFlash = 6,
    kEffLiftedSymbol = 7,
    kEffLineLight = 8,
    kEffShrinkingFlash = 9,
    kEffRisingStar = 10,
    kEffWinLettering = 11,
    kEffGetLettering = 12,
    kEffDriftingStar = 13,
    kEffRisingRoll = 14,
    kEffFlashingPicture = 15,
    kEffSymbolPulseFree = 16,
    kEffExpandingFlash = 17,
    kEffScreenFade = 18,
    kEffWideningSymbol = 19,
    kEffQuickFade = 20,
    kEffSymbolPulse = 21,
    kEffPulseAndMove = 22,
    kEffLongSymbol = 23,
    kEffCherrySpiral = 24,
    kEffPopStar = 25,
    kEffTurningUntilEnded = 26,
    kEffFlyingCoin = 27,
    kEffFlyingStar = 28,
    kEffFrameHighlight = 29,
    kEffLanternLights = 30,
    kEffRunningLight = 31,
    kEffTrailPiece = 32,
    kEffLongSymbolWin = 33,
    kEffLongLineLight = 34,
    kEffBigSymbol = 35,
    kEffShutterLower = 36,
    kEffShutterUpper = 37,
    kEffJackpotMultiplier = 38,
    kEffBonusGate = 39,
    kEffBonusColumn = 40,
    kEffJackpotNumber = 41,
    kEffStarBurst = 42,
    kEffJackpotLight = 43,
    kEffOperationHint = 44,
    kEffBonusEndDisplay = 45,
    kEffGateHalves = 46,
    kEffCellFrame = 47,
    kEffFullFade = 48,
    kEffButterfly = 49,
    kEffDiceBlocks = 50,
    kEffDiceRoll = 51,
    kEffFallingPaper = 52,
    kEffThrownItem = 53,
    kEffFallingCoin = 54,
    kEffArcingStar = 55,
    kEffFish = 56,
    kEffReelWaiting = 57,
    kEffWildBubbles = 58,
    kEffRisingBubble = 59,
    kEffContinuePanel = 60,
    kEffDiceFlash = 61,
    kEffSpriteRing = 62,
    kEffRing = 63,
    kEffLoginPrompt = 64,
    kEffDiceFace = 65,
    kEffFireworkClip = 66,
    kEffZoneText = 67,
    kEffOpeningLight = 68,
    kEffGlidingFlower = 69,
    kEffFireworkBurst = 70,
    kEffLightBeam = 71,
    kEffSidePicture = 72,
    kEffFire = 73,
    kEffFreeGameText = 74,
    kEffWhiteFlash = 75,
    kEffMultiplier = 76,
};

// One frame of every active entry, in index order (Slot::controlEffect).
void runEffectPool();
