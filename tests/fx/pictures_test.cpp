// The pictures the scripts show: drawn in the right order inside their
// windows, in the open machine's material, and as big as the place they fill
// (the last with the build's asset pack, so pictures have their real sizes).
#include <algorithm>
#include <string>

#include "app/tree_dump.h"
#include "build_settings.h"
#include "engine/files.h"
#include "engine/textures.h"
#include "fx_world.h"

namespace {

// Null covers three cases alike: no parent, no child of that name, or a child that is not a
// sprite, since dynamic_cast passes null through. A lookup can therefore be nested on the result
// of another getChildByName.
eng::Sprite* spriteOf(eng::Node* parent, const std::string& name) {
    return parent ? dynamic_cast<eng::Sprite*>(parent->getChildByName(name)) : nullptr;
}

// The line of node `name` in a scene dump, -1 when it is not there.
int dumpLine(const std::string& dump, const std::string& name, std::string* line_text = nullptr) {
    // The closing quote is part of the key, so a search for id_eff0 does not stop at id_eff0_back.
    const std::string key = "\"name\":\"" + name + "\"";
    // Counts lines from 0 and the first match wins, so two results from the same dump can be
    // compared as positions in the tree.
    int n = 0;
    size_t start = 0;
    while (start < dump.size()) {
        const size_t end = dump.find('\n', start);
        const std::string line = dump.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find(key) != std::string::npos) {
            if (line_text) *line_text = line;
            return n;
        }
        ++n;
        // A last line without a newline has already been searched by now. An empty dump never
        // enters the loop and gives -1.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return -1;
}

// Frames of the build's asset pack, so pictures have their real sizes.
class PackPictures : public FxWorld {
protected:
    void SetUp() override {
        FxWorld::SetUp();
        // The key, root and search path are set here because load() runs later, from the test
        // body.
        eng::setArchiveKey(eng::ArchiveKey{{build_settings::kArchiveKey[0], build_settings::kArchiveKey[1],
                                            build_settings::kArchiveKey[2], build_settings::kArchiveKey[3]}});
        eng::FileUtils::instance().setAssetRoot(SLOT_TEST_ASSET_DIR);
        eng::FileUtils::instance().setSearchPaths({SLOT_TEST_ASSET_DIR});
    }
    void TearDown() override {
        // The cache is reached through instance() and not owned by the fixture, so frames left in
        // it could be found by a later test.
        eng::SpriteFrameCache::instance().removeAll();
        FxWorld::TearDown();
    }
    static void load(const std::string& plist, const std::string& texture) {
        eng::SpriteFrameCache::instance().addSpriteFramesWithFile(plist, texture);
        // One known picture stands for the whole sheet: card_face1.png for a plist with common4 in
        // its path, pic10_9_1.png for any other. A sheet holding neither needs its own probe. A
        // failure here returns from load() only, not from the calling test.
        ASSERT_NE(eng::SpriteFrameCache::instance().getSpriteFrameByName(
                      plist.find("common4") != std::string::npos ? "card_face1.png" : "pic10_9_1.png"),
                  nullptr)
            << "the pack's " << plist << " did not load";
    }
};

using Pictures = FxWorld;

}  // namespace

TEST_F(Pictures, GateRevealShowsTheMultiplierOverItsPlateInsideItsWindow) {
    // The bonus games start the reveal among their gates at z 7.
    Effect& e = startEffect(kEffJackpotMultiplier, machine, {.x = 100, .y = 160, .time_frames = 180, .z = 7,
                                                             .param_no = 3});
    for (int f = 0; f < 12; ++f) frame();
    auto check = [&](const char* picture) {
        // Dumped anew on each call, so the second check sees the tree after the step change.
        const std::string dump = dumpSceneTree(eng::Director::instance().getRunningScene(), 0);
        std::string plate_line, pic_line;
        const int plate = dumpLine(dump, "id_eff0_back", &plate_line);
        const int pic = dumpLine(dump, "id_eff0", &pic_line);
        ASSERT_GE(plate, 0) << "no plate in the dump";
        ASSERT_GE(pic, 0) << "no multiplier in the dump";
        // Position in the dump serves as draw order: a later line is drawn on top.
        EXPECT_GT(pic, plate) << "the multiplier draws before (under) its plate";
        EXPECT_NE(plate_line.find("id_eff_clip0\""), std::string::npos) << "plate outside the window: " << plate_line;
        EXPECT_NE(pic_line.find("id_eff_clip0\""), std::string::npos) << "multiplier outside the window: " << pic_line;
        EXPECT_NE(pic_line.find(picture), std::string::npos) << "wanted " << picture << " in " << pic_line;
        EXPECT_NE(pic_line.find("\"shown\":true"), std::string::npos) << "hidden: " << pic_line;
    };
    check("jp_mul4.png");
    e.step_no = 20;  // the other gate was picked: the multiplier dims, still over its plate
    frame();
    check("jp_mul11.png");
}

TEST_F(Pictures, BonusGateAndShuttersWearTheOpenMachinesMaterial) {
    const char* gates[] = {"gate_jp.png", "gate_jp2.png", "gate_jp3.png"};
    const char* uppers[] = {"roll1.png", "roll1_2.png", "roll1_3.png"};
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE("machine " + std::to_string(m));
        // Set before the effects start and run, so both see this machine. Types count from 1 and
        // the tables from 0: machine 2 expects gate_jp2.png and roll1_2.png.
        slot_type_id = m;
        Effect& gate = startEffect(kEffBonusGate, machine, {.x = 240, .y = 160, .z = 8});
        Effect& shutter = startEffect(kEffShutterUpper, machine, {.x = 100, .y = 160, .z = 8});
        frame();
        // The gate's panel hangs below a node of its own, sprite_name2, while the shutter's sprite
        // is a direct child of the machine layer.
        eng::Sprite* panel = spriteOf(machine->getChildByName(gate.sprite_name2), gate.sprite_name);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getPictureName(), gates[m - 1]);
        EXPECT_EQ(spriteOf(machine, shutter.sprite_name)->getPictureName(), uppers[m - 1]);
        // Both scripts get their last step and a frame to act on it before the next machine starts
        // its pair.
        gate.step_no = shutter.step_no = 99;
        frame();
    }
}

TEST_F(PackPictures, TurnedCardShowsItsValueOnAFaceTheSizeOfTheCard) {
    load("ld/android/tex_common4.plist", "ld/android/tex_common4.pvr.ccz");
    slot_type_id = 2;
    for (int value = 1; value <= 6; ++value) {
        SCOPED_TRACE("value " + std::to_string(value));
        Effect& e = startEffect(kEffDiceBlocks, machine, {.x = 240, .y = 160, .time_frames = 180, .z = 7, .b = 1,
                                                         .d = static_cast<float>(value)});
        for (int f = 0; f < 20; ++f) frame();
        e.step_no = 10;
        // Stops on the first frame that reaches step 12, so the face is measured in that step; 30
        // frames without it fail the assert below.
        for (int f = 0; f < 30 && e.step_no != 12; ++f) frame();
        ASSERT_EQ(e.step_no, 12u) << "the card never finished turning";
        eng::Sprite* face = spriteOf(machine->getChildByName(e.sprite_name2), e.sprite_name);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getPictureName(), "card_face" + std::to_string(value) + ".png");
        // Size on the design screen is content size times the sprite's own scale. The cell is 332
        // / 4.8, about 69.2 wide, and 256 / 4.8, about 53.3 high, so the face must be at least
        // about 55.3 by 42.7.
        const float w = face->getContentSize().width * face->getScaleX();
        const float h = face->getContentSize().height * face->getScaleY();
        // The card's window is one reel cell; the face fills most of it and stays inside.
        EXPECT_GE(w, 0.8f * pic_ajust_w);
        EXPECT_LE(w, pic_ajust_w);
        EXPECT_GE(h, 0.8f * pic_ajust_h);
        EXPECT_LE(h, pic_ajust_h);
        e.step_no = 99;
        frame();
    }
}

TEST_F(PackPictures, ZoneTextStaysInsideItsReelCell) {
    load("ld/android/kanzashi/tex_slot4.plist", "ld/android/kanzashi/tex_slot4.pvr.ccz");
    Effect& e = startEffect(kEffZoneText, machine, {.x = 0, .y = -10, .time_frames = 60, .z = 8});
    float widest = 0.0f;
    // Tracks the widest the text gets over up to 40 frames, ending early once the effect goes
    // inactive. A frame without the node leaves the maximum as it was.
    for (int f = 0; f < 40 && e.active_flag; ++f) {
        frame();
        if (eng::Node* text = machine->getChildByName("id_eff0"))
            widest = std::max(widest, text->getContentSize().width * text->getScaleX());
    }
    // The lower bound, about 41.5, keeps the test from passing when no text appears and widest
    // stays 0.
    EXPECT_GT(widest, 0.6f * pic_ajust_w) << "the text never grew to be read";
    EXPECT_LE(widest, pic_ajust_w) << "wider than its cell";
}
