/*
 * Turns a command line into a running game and an exit code. runGameMain() parses the options,
 * reads the input script, starts a GameSession, runs it frame by frame and then finishes it, so
 * that the record is saved before the process ends. Input, whether scripted or sent by a caller,
 * is posted to the director as platform events and takes effect in the next step(), so a script
 * drives the game by the same route as a player. Stop signals set a flag that the frame loop
 * polls. The order inside start() and finish() matters: the folder lock comes before the store is
 * opened and goes after it is closed.
 */
#include "app/game_session.h"

#include "build_settings.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/globals.h"
#include "app/history_report.h"
#include "app/json_text.h"
#include "app/slot.h"
#include "app/tree_dump.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/keys.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render_target.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "engine/textures.h"
#include "engine/window.h"
#include "fx/effect.h"
#include "fx/object_item.h"
#include "machines/machine_defs.h"
#include "machines/machine_frame.h"
#include "reels/draw_pic.h"
#include "reels/numeric_data.h"
#include "reels/pay_out.h"
#include "rules/desktop_settings.h"
#include "rules/game_clock.h"
#include "rules/random.h"
#include "rules/user_data.h"
#include "scene/sprite_helpers.h"
#include "services/local_purchase.h"
#include "services/platform_services.h"
#include "ui/auto_play.h"
#include "ui/ui_layer.h"

namespace {

// Shared by start() and the --history path, so that both look for the record in the same folder
// when no --save-dir is given.
constexpr const char* kAppFolder = "kanzashi-slots";
constexpr long kFallbackFrames = 600;  // ten seconds of game time
// volatile sig_atomic_t is the type a signal handler may write while the main code reads it.
// Nothing sets it back to 0, so once a stop has been asked for, a later run() in the same process
// ends before its first frame.
volatile std::sig_atomic_t g_stop = 0;

// Saving or logging here would not be allowed, as few functions may be called from a signal
// handler. The flag makes run() return, and the normal path through finish() does the saving.
void onStopSignal(int) { g_stop = 1; }

// 64-bit bounds: a long has 32 bits in the browser build.
bool parseWhole(const char* s, long long& v, long long lo, long long hi) {
    // strtoll gives 0 for an empty string with `end` on the terminator, so without this test ""
    // would pass as a valid 0.
    if (!s || !*s) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    const long long r = std::strtoll(s, &end, 10);
    // Text after the digits is refused: "12x" stops with `end` on the x. `v` is written only after
    // every test has passed, so a failed parse leaves the caller's value alone.
    if (errno != 0 || *end != '\0' || r < lo || r > hi) return false;
    v = r;
    return true;
}

}  // namespace

bool stopSignalled() { return g_stop != 0; }

// The list is kept by hand beside the chain of comparisons in parseLaunchOptions(), so a new
// option needs an entry in both.
const char* launchUsage() {
    return "usage: slot [options]\n"
           "  --headless            run without window or sound device\n"
           "  --frames N            run N frames, then exit (headless: as fast as possible)\n"
           "  --save-dir DIR        keep the player record (store.db) in DIR\n"
           "  --seed S              seed every random draw with S (0..4294967295): reproducible runs\n"
           "  --date YYYY-MM-DD     the calendar date the game sees\n"
           "  --script FILE         scripted input: FRAME tap X Y | FRAME press PATH | FRAME key [shift+]NAME |\n"
           "                        FRAME background | FRAME foreground | FRAME dump FILE\n"
           "  --state-json          print the game state as one JSON object at exit\n"
           "  --history             print the kept games of the save as JSON lines and exit\n"
           "  --dump-tree FILE      write the whole scene tree as JSON at exit\n"
           "  --screenshot FILE     write a picture of the last frame as PNG at exit\n"
           "  --load-frames N       frames each texture archive takes to load (default 1; larger shows the loading screen)\n"
           "  --assets DIR          asset pack folder (default: the build's pack)\n"
           "  --purchase ANSWER     the local store's answer to a purchase: ask (a confirm panel;\n"
           "                        default in a window), approve (default headless), decline, fail\n"
           "  --quiet               keep the log off standard error\n"
           "  --unpaced             desktop: run frames as fast as they draw (scripted captures)\n"
           "  --quick               quick spin for this run (as key Q, not saved)\n"
           "  --help                this text\n";
}

// Arguments are taken from left to right, and a repeated option overwrites the earlier value.
// --help does not end the parsing: "--help --bogus" still fails as bad usage. On failure `opt`
// keeps what was set before the bad argument, so it is not to be used then.
bool parseLaunchOptions(int argc, char** argv, LaunchOptions& opt, std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` on to the argument after the option, so the loop does not read the value as an
        // option of its own. The value is taken as it stands, even with leading dashes: "--script
        // --quiet" names a file called --quiet.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--state-json") {
            opt.state_json = true;
        } else if (a == "--quiet") {
            opt.quiet = true;
        } else if (a == "--history") {
            opt.history = true;
        } else if (a == "--unpaced") {
            opt.unpaced = true;
        } else if (a == "--quick") {
            opt.quick = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // The comma operator sets the message and then returns false. 0 is allowed and ends
            // the run before its first frame; the upper bound of 1000000000 fits a 32-bit long, so
            // the cast below loses nothing.
            if (!parseWhole(v, n, 0, 1000000000L)) return error = "--frames needs a whole number, got " + std::string(v), false;
            opt.frames = static_cast<long>(n);
        } else if (a == "--load-frames") {
            if (!value(v)) return false;
            if (!parseWhole(v, n, 1, 100000)) return error = "--load-frames needs a number from 1, got " + std::string(v), false;
            opt.load_frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // The bounds are exactly those of uint32_t, so the cast cannot wrap a larger seed
            // round to a smaller one.
            if (!parseWhole(v, n, 0, 4294967295LL)) return error = "--seed needs a number 0..4294967295, got " + std::string(v), false;
            opt.setSeed(static_cast<uint32_t>(n));
        } else if (a == "--date") {
            if (!value(v)) return false;
            int y = 0, m = 0, d = 0;
            if (!parseIsoDate(v, y, m, d)) return error = "--date needs a real date YYYY-MM-DD, got " + std::string(v), false;
            opt.setDate(y, m, d);
        } else if (a == "--save-dir") {
            if (!value(v)) return false;
            // Empty would mean the player's own folder: a script's unset variable must not play there.
            if (!*v) return error = "--save-dir needs a folder, got an empty name", false;
            opt.save_dir = v;
        } else if (a == "--assets") {
            if (!value(v)) return false;
            opt.asset_dir = v;
        } else if (a == "--purchase") {
            if (!value(v)) return false;
            // Parsed here just to refuse a bad word early. The text itself is kept, because the
            // default it replaces depends on the display, which is known only in start().
            SandboxAnswer answer{};
            if (!parseSandboxAnswer(v, answer)) return error = "--purchase needs ask, approve, decline or fail, got " + std::string(v), false;
            opt.purchase = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            opt.script_file = v;
        } else if (a == "--dump-tree") {
            if (!value(v)) return false;
            opt.dump_tree = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            opt.screenshot = v;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

// --- the world ------------------------------------------------------------------

void resetWorld() {
    // start() sets a seed or a date when one is given but does not clear an earlier one. Without
    // this reset between two sessions in one process, the second would go on with the first one's
    // random source and calendar.
    eng::resetEngine();
    resetGame();
}

// --- the session ---------------------------------------------------------------------

GameSession::~GameSession() { finish(); }

// running_ turns true only at the very end. After a failed start, finish() therefore skips the
// scene and the store and just lets go of the folder lock. Each early return sets `error` first.
bool GameSession::start(const LaunchOptions& opt, std::string& error) {
    // Cleared first, so that a second start() on the same object does not report how the previous
    // one went.
    fell_back_to_headless_ = false;
    folder_taken_ = false;
    eng::setLogEcho(!opt.quiet);
    // Set before the scene is built, so that whatever it draws or dates while being built already
    // follows the given seed and day.
    if (opt.has_seed) setRandomSeed(opt.seed);
    if (opt.has_date) setFixedDate(opt.year, opt.month, opt.day);

    auto& files = eng::FileUtils::instance();
    std::string assets = opt.asset_dir;
    if (assets.empty()) {
        // The folder comes from the option, then the environment variable, then the build's own
        // setting. A variable that is set but empty counts as not set.
        const char* env = std::getenv("SLOT_ASSET_DIR");
        assets = env && *env ? env : build_settings::kDefaultAssetDir;
    }
    files.setAssetRoot(assets);
    // One known file stands for the whole pack. Its path carries the "ld/" folder because the
    // search path is set only further down. A wrong folder ends the start here, before the save
    // folder is locked or read.
    if (!files.isFileExist("ld/tex_base.plist")) {
        error = "no asset pack in " + assets + " (build the 'assets' target, or pass --assets DIR)";
        return false;
    }
    const std::string save_dir = opt.save_dir.empty() ? eng::defaultSaveDir(kAppFolder) : opt.save_dir;
    files.setWritablePath(save_dir);
    // A second game on the same folder would save over this one's progress
    // (and it over the second's): it is turned away before it reads anything.
    if (folder_lock_.acquire(save_dir) == eng::FolderLock::Result::HeldElsewhere) {
        // Lets runGameMain() tell this failure from the others and show it in a box as well as on
        // standard error.
        folder_taken_ = true;
        error = "another game is already running on the save folder " + save_dir;
        if (folder_lock_.holder() > 0) error += " (process " + std::to_string(folder_lock_.holder()) + ")";
        // The "; " is where runGameMain() splits the message into two lines for the box, so the
        // two places must change together.
        error += "; close it before starting this one";
        return false;
    }
    // A store that does not open is no reason to stop: the start goes on. The folder lock differs,
    // as there a second game could damage a good record.
    if (!eng::KeyValueStore::instance().open(save_dir)) {
        eng::log("store: no usable save folder %s; this run keeps the record in memory only", save_dir.c_str());
    }
    // Before the window opens (its saved place) and the sound player starts (the volumes).
    desktop_settings.load();
    // Kept in a field of its own, so the stored choice is not overwritten by the option.
    if (opt.quick) desktop_settings.quick_for_run = true;
    // With neither a saved position nor full screen there is no placement to restore, so none is
    // passed on.
    if (!opt.headless && (desktop_settings.window.has_position || desktop_settings.window.fullscreen)) {
        eng::setWindowPlacement(desktop_settings.window);
    }

    // Launch, in the order the platform expects: services, render view, frame
    // timing, design resolution, content scale, search path, scene.
    purchaseService().init();
    adService().init();
    // The result, not the option, decides what follows: Failed ends the start, Window makes the
    // store ask, and HeadlessFallback is remembered for the caller.
    const eng::DisplayKind display = eng::openPlatformDisplay(opt.headless, build_settings::kAppTitle, !opt.unpaced);
    if (display == eng::DisplayKind::Failed) {
        error = "cannot open the display";
        return false;
    }
    // The sandbox store asks in a window; nobody could answer headless.
    if (auto* local = dynamic_cast<LocalPurchaseService*>(&purchaseService())) {
        // A window that was asked for but could not be had gets Approve, just like --headless,
        // since no confirm panel could be answered there either. A --purchase word overrides both.
        SandboxAnswer answer = display == eng::DisplayKind::Window ? SandboxAnswer::Ask : SandboxAnswer::Approve;
        if (!opt.purchase.empty()) parseSandboxAnswer(opt.purchase, answer);
        local->setAnswer(answer);
    }
    fell_back_to_headless_ = display == eng::DisplayKind::HeadlessFallback;
    // The lambda captures nothing of the session and writes to the global settings, so it holds no
    // pointer that could outlive this object.
    eng::setWindowChangedListener([](const eng::WindowPlacement& p) { desktop_settings.windowChanged(p); });
    auto& director = eng::Director::instance();
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    director.setDesignResolution(kDesignWidth, kDesignHeight);
    director.setContentScaleFactor(kContentScale);
    eng::setLoadFramesPerArchive(opt.load_frames);
    files.setSearchPaths({"ld"});
    director.runWithScene(Slot::createScene());
    // The master layer is looked up rather than returned, so a null instance after the scene has
    // been set running is how a failed build shows.
    if (!Slot::instance()) {
        error = "the master layer could not be built";
        return false;
    }
    // Counts finished frames, so the first frame to run is number 1 in a script.
    frame_ = 0;
    running_ = true;
    return true;
}

void GameSession::tap(float x, float y) {
    // Both events are queued before the next tick and at the same point, so the touch begins and
    // ends within one frame without any drag.
    auto& d = eng::Director::instance();
    d.postEvent({eng::PlatformEvent::TouchBegan, {x, y}});
    d.postEvent({eng::PlatformEvent::TouchEnded, {x, y}});
}

bool GameSession::press(const std::string& path) {
    // The node is looked up now, not when the frame runs, and a hidden node or hidden parent
    // counts as not there. It only supplies the point to tap: the touch is then delivered like any
    // other at that place.
    eng::Node* node = findChildPath(Slot::getSlotScene(), path);
    if (!node || !node->isVisibleInTree()) return false;
    const eng::Vec2 p = nodeCentreOnScreen(node);
    tap(p.x, p.y);
    return true;
}

void GameSession::key(eng::Key k, uint8_t mods) {
    eng::Director::instance().postEvent({eng::PlatformEvent::KeyDown, {}, k, mods});
}

void GameSession::wheel(float notches) {
    const eng::Size vis = eng::Director::instance().getVisibleSize();
    eng::PlatformEvent e{eng::PlatformEvent::Wheel, {vis.width * 0.5f, vis.height * 0.5f}};
    e.wheel = notches;
    eng::Director::instance().postEvent(e);
}

void GameSession::background() { eng::Director::instance().postEvent({eng::PlatformEvent::Background, {}}); }
void GameSession::foreground() { eng::Director::instance().postEvent({eng::PlatformEvent::Foreground, {}}); }

void GameSession::step() {
    // The counter moves after the tick, so code that runs within the tick still sees the number of
    // frames finished before it.
    eng::Director::instance().tick();
    ++frame_;
}

// The exit code tells only whether the asked-for output could be written; a missed press or a stop
// signal still gives 0.
int GameSession::run(const LaunchOptions& opt, const std::vector<ScriptEvent>& script) {
    size_t next = 0;
    bool output_failed = false;
    auto& director = eng::Director::instance();
    // One frame a call; a browser calls it from its animation frames.
    eng::runMainLoop([&]() {
        // Tested between frames, so a stop never cuts a frame short. A negative `frames` means no
        // limit; with --frames 3 the body runs at frame_ 0, 1 and 2 and stops at 3.
        if (g_stop || director.quitRequested() || (opt.frames >= 0 && frame_ >= opt.frames)) return false;
        const long f = frame_ + 1;
        // Dumps are held back until after step(), so that the tree shows the result of the frame,
        // including input from the same frame. The pointers stay valid because `script` is not
        // changed during the run.
        std::vector<const ScriptEvent*> dumps;
        // `next` lives outside the lambda and moves only forward, so the script must be in
        // ascending frame order, starting at 1 or later. With events at frames 1, 1 and 5, the
        // first call delivers two, then `next` waits at the third until f is 5. An event whose
        // frame had already passed would hold up those behind it.
        for (; next < script.size() && script[next].frame == f; ++next) {
            const ScriptEvent& e = script[next];
            switch (e.kind) {
                case ScriptEvent::Tap: tap(e.x, e.y); break;
                case ScriptEvent::Press:
                    // Events before this one in the same frame are only queued, so the lookup sees
                    // the scene as the last frame left it. If a tap at frame 5 opens a panel, a
                    // press on something inside it belongs at frame 6 or later. A miss is logged
                    // and the run goes on.
                    if (!press(e.text)) {
                        eng::log("script line %d: no shown node %s at frame %ld", e.line, e.text.c_str(), f);
                    }
                    break;
                case ScriptEvent::Key: {
                    eng::Key k = eng::Key::None;
                    uint8_t mods = 0;
                    eng::parseKeyChord(e.text.c_str(), k, mods);
                    key(k, mods);
                    break;
                }
                case ScriptEvent::Wheel: wheel(e.x); break;
                case ScriptEvent::Background: background(); break;
                case ScriptEvent::Foreground: foreground(); break;
                case ScriptEvent::Dump: dumps.push_back(&e); break;
            }
        }
        step();
        for (const ScriptEvent* e : dumps) {
            // A failed dump is remembered for the exit code but does not end the run, so later
            // events and dumps still happen.
            if (!writeSceneTree(e->text, director.getRunningScene(), frame_)) output_failed = true;
        }
        return true;
    });
    // These must come before finish(), which drops the scene they picture.
    if (!opt.dump_tree.empty() && !writeSceneTree(opt.dump_tree, director.getRunningScene(), frame_))
        output_failed = true;
    if (!opt.screenshot.empty() && !writeScreenshot(opt.screenshot)) output_failed = true;
    // The run did what it was asked but for the output it could not write (logged).
    return output_failed ? 1 : 0;
}

bool GameSession::writeScreenshot(const std::string& path) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The size and pixels are used only when the capture succeeded; either failure ends in the
    // same log line.
    if (!eng::captureDisplay(rgba, w, h) || !eng::writePng(path, w, h, rgba.data())) {
        eng::log("screenshot: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// Works without a master layer, giving 0 for the values that live in it. It has to be called
// before finish() to describe the game, as afterwards the scene and its nodes are gone.
std::string GameSession::stateJson() const {
    const Slot* s = Slot::instance();
    std::string out = "{";
    // Every field is an integer, printed whole, so the report always equals the store.
    auto field = [&](const char* k, long long v) {
        // A length above 1 means something already follows the opening brace, so the comma is
        // right even after the parts that are written by hand between calls.
        if (out.size() > 1) out += ',';
        out += '"';
        out += k;
        out += "\":";
        out += std::to_string(v);
    };
    field("frame", frame_);
    field("mode_no", s ? s->mode_no : 0);
    field("slot_type_id", slot_type_id);
    field("bet_coin_id", bet_coin_id);
    field("coins", userdata.coins);
    field("jackpot", userdata.jackpot);
    field("experience", userdata.experience);
    field("level", userdata.level);
    field("spin_counter", userdata.spin_counter);
    field("game_open", userdata.game.open ? 1 : 0);
    field("login_day", userdata.login_day);
    field("free_game_count", userdata.free_game_count);
    field("bonus_game_count", userdata.bonus_game_count);
    field("high_game_count", userdata.high_game_count);
    field("long_pic_count", userdata.long_pic_count);
    field("charge_money", userdata.charge_money);
    // Booleans are written by hand because field() prints numbers. The comma is fixed here, which
    // relies on at least one field standing before it.
    out += ",\"sound_enable\":";
    out += userdata.sound_enable ? "true" : "false";
    field("load_count_common", s ? s->load_count_common : 0);
    // Row 0 is left out, so the keys run from load_count_slot1 up to one below the row count: with
    // 4 rows, slot1 to slot3.
    for (int m = 1; m < kMachineDefRows; ++m)
        field(("load_count_slot" + std::to_string(m)).c_str(), s ? s->load_counts[m] : 0);
    // What is running and standing: the soak compares these between spins.
    field("effects_active", countActiveEffects());
    field("objects_active", countActiveObjects());
    field("node_count", static_cast<long long>(eng::countDescendants(eng::Director::instance().getRunningScene())));
    // The keys in this block appear only while the slot layer exists, so a reader of the report
    // must not count on them, for example on the title or loading screen.
    if (Slot::getSlotLayer()) {
        const MachineFrame* m = machineFrame(slot_type_id);
        if (!m) m = machineFrame(kMachineDefRows - 1);  // no machine chosen: the last row's, as before
        field("machine_mode", m->machine_mode);
        field("spin_state", m->spin_state);
        // What the reels were settled on, to check against what the cells show.
        out += ",\"draw_reel\":[";
        for (int k = 0; k < kReels; ++k) out += (k ? "," : "") + std::to_string(drawpic.draw_reel[k]);
        out += "],\"window\":[";
        // A list of rows from the top index down, each holding one number per reel. With two
        // reels, two rows could read [[4,7],[1,3]].
        for (int r = 0; r < kVisibleRows; ++r) {
            out += r ? ",[" : "[";
            for (int k = 0; k < kReels; ++k) out += (k ? "," : "") + std::to_string(drawpic.draw_pic_tbl[r][k]);
            out += "]";
        }
        out += "]";
        field("total_pay", payout.pay_total);
        out += ",\"free_mode\":";
        out += free_mode_flag ? "true" : "false";
        out += ",\"high_mode\":";
        out += high_mode_flag ? "true" : "false";
        field("free_count", m->free_game_count);
        field("free_num", m->free_game_num);
        field("high_count", m->hight_game_count);
        field("high_num", m->hight_game_num);
        field("free_stock", free_game_stock);
        field("high_stock", hight_game_stock);
        field("free_total", m->free_total);
        out += ",\"auto\":";
        out += uilayer.auto_flag ? "true" : "false";
        out += ",\"pending_close\":";
        out += pending_close ? "true" : "false";
        out += ",\"quick\":";
        out += desktop_settings.quickSpin() ? "true" : "false";
        out += ",\"auto_limited\":";
        out += autoplay.limited ? "true" : "false";
        field("auto_played", autoplay.played);
    }
    // Only the master layer's direct children are named, in their list order; the whole tree is
    // what writeSceneTree() is for. Without a master layer the list is empty.
    out += ",\"nodes\":[";
    if (eng::Node* master = Slot::getSlotScene()) {
        bool first = true;
        for (const eng::Node* c : master->getChildren()) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, c->getName());
        }
    }
    out += "]}";
    return out;
}

// May be called more than once: runGameMain() calls it by hand and the destructor calls it again.
// The flag is cleared first, so the scene and the store are taken down once per successful start.
void GameSession::finish() {
    if (running_) {
        running_ = false;
        // Dropping the scene destroys the master layer, which saves the record.
        eng::Director::instance().reset();
        // Closed only after the reset above, because the record saved there needs the store still
        // open.
        eng::KeyValueStore::instance().close();
    }
    // Outside the test, since a start that failed after taking the lock must free it too. It comes
    // last, so another game cannot get in while this one is still saving.
    folder_lock_.release();
}

// --- the program -------------------------------------------------------------------------

void installStopSignals() {
    // Writing into a closed pipe is an error we report, not a silent death,
    // and a save past a file-size limit (ulimit -f) is a failed save.
    std::signal(SIGPIPE, SIG_IGN);
    // With the signal ignored, the write itself fails with EFBIG and the caller sees an ordinary
    // error.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, a kill and a closed terminal end the game saved, from launch on
    // (a stop asked for while the game starts ends it after the start).
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGHUP, onStopSignal);
    // A launcher may hand them over blocked; one already waiting is taken now.
    sigset_t stops;
    // Unblocking comes after the handlers are in place: a waiting SIGTERM is delivered as soon as
    // it is unblocked, and with the default action still set it would end the process instead of
    // setting the flag.
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

// Returns 2 for bad usage or an unreadable script and 1 when the game cannot start or an output
// cannot be written. A normal run or --help gives 0, and --history returns what printHistory()
// gives.
int runGameMain(int argc, char** argv) {
    installStopSignals();
    LaunchOptions opt;
    std::string error;
    bool help = false;
    if (!parseLaunchOptions(argc, argv, opt, error, help)) {
        std::fprintf(stderr, "slot: %s\n%s", error.c_str(), launchUsage());
        return 2;
    }
    if (help) {
        std::fputs(launchUsage(), stdout);
        return 0;
    }
    // Handled before a session exists, so no window is opened and start() does not take the folder
    // lock.
    if (opt.history) {
        eng::setLogEcho(!opt.quiet);
        return printHistory(opt.save_dir.empty() ? eng::defaultSaveDir(kAppFolder) : opt.save_dir, stdout);
    }
    std::vector<ScriptEvent> script;
    // Read before start(), so a mistake in the script ends the program before a window opens or
    // the save folder is touched.
    if (!opt.script_file.empty() && !readInputScriptFile(opt.script_file, script, error)) {
        std::fprintf(stderr, "slot: %s\n", error.c_str());
        return 2;
    }
    GameSession session;
    if (!session.start(opt, error)) {
        // The wait is limited to one second, so a log that cannot be written does not hang the
        // exit.
        eng::flushLog(std::chrono::milliseconds(1000));  // the log's lines first, then why it stops
        std::fprintf(stderr, "slot: %s\n", error.c_str());
        if (session.folderTaken()) {
            // The box in two lines, beginning as a sentence.
            std::string text = error;
            // The cast to unsigned char is needed because toupper() is undefined for negative
            // values, which a plain char can hold for bytes outside ASCII.
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            // "; " and ".\n" are both two characters long, so cut + 2 is the first letter of the
            // second sentence before and after the replacement. "... folder X; close it ..."
            // becomes "... folder X." and, on the next line, "Close it ...". The closing full stop
            // is added in the call below.
            if (const size_t cut = text.find("; "); cut != std::string::npos && cut + 2 < text.size()) {
                text.replace(cut, 2, ".\n");
                text[cut + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[cut + 2])));
            }
            eng::showLaunchFailure(opt.headless, text + ".", build_settings::kAppTitle);
        }
        return 1;
    }
    // A frame count given by the user is kept; only an endless run is shortened.
    if (session.fellBackToHeadless() && opt.frames < 0) {
        // Nobody can play a window that is not there: run a short while and stop.
        opt.frames = kFallbackFrames;
        eng::log("running %ld frames without a window (give --frames N to choose)", opt.frames);
    }
    // The page asks for the state while the game runs.
    eng::setStateReporter([&session] { return session.stateJson(); });
    const int rc = session.run(opt, script);
    // The reporter holds a reference to the local session, so it is removed before the session is
    // finished and goes out of scope.
    eng::setStateReporter(nullptr);
    std::string state;
    // Taken while the scene still stands but printed only after finish(), so the record is saved
    // even if writing the report fails.
    if (opt.state_json) state = session.stateJson();
    session.finish();
    if (opt.state_json) {
        // A closed or full standard output must not pass for a report given.
        const bool written = std::fputs(state.c_str(), stdout) >= 0 && std::fputc('\n', stdout) != EOF &&
                             std::fflush(stdout) == 0;
        // Standard output is buffered, so fputs can succeed while the data has gone nowhere yet.
        // The flush is where a full disk or closed pipe shows, and it is part of the test for that
        // reason.
        if (!written) {
            eng::log("state report: cannot write to standard output (%s)", std::strerror(errno));
            return 1;
        }
    }
    return rc;
}
