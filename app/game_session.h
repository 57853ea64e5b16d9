// Launching and running the game: the launch configuration of the engine,
// the frame loop with scripted input, and the state report at exit. The
// program `slot` is a thin wrapper; scenario tests drive a session directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "engine/folder_lock.h"
#include "engine/types.h"

struct LaunchOptions {
    bool headless = false;      // no window, no sound device
    long frames = -1;           // frames to run, -1 = until quit
    std::string save_dir;       // empty = the user's data folder
    std::string asset_dir;      // empty = the build's asset pack
    std::string script_file;    // scripted input
    std::string dump_tree;      // scene dump written at exit
    std::string screenshot;     // desktop picture written at exit
    bool state_json = false;    // print the state report at exit
    bool history = false;       // print the kept games as JSON lines and exit, no game run
    bool has_seed = false;
    uint32_t seed = 0;
    bool has_date = false;
    int year = 0, month = 0, day = 0;

    // Set the value together with its flag.
    void setSeed(uint32_t s) {
        has_seed = true;
        seed = s;
    }
    void setDate(int y, int m, int d) {
        has_date = true;
        year = y;
        month = m;
        day = d;
    }
    std::string purchase;       // the sandbox store's answer: ask|approve|decline|fail; empty = ask
                                // in a window, approve headless
    bool unpaced = false;       // desktop: frames as fast as they draw, not 60 a second
    int load_frames = 1;        // headless: frames each texture archive takes
    bool quiet = false;         // keep the log off standard error
    bool quick = false;         // quick spin for this run (the stored choice is left alone)
};

// Parses the command line. Returns false with `error` set on bad usage;
// `help` is set when --help was asked for.
bool parseLaunchOptions(int argc, char** argv, LaunchOptions& opt, std::string& error, bool& help);
const char* launchUsage();

class GameSession {
public:
    // Configures the engine, the store and the random source and runs the
    // scene, as at app launch. False (with a message) when it cannot start.
    bool start(const LaunchOptions& opt, std::string& error);

    // Queues input for the next frame.
    void tap(float x, float y);
    // A tap at the centre of the node at `path` below the master layer; false
    // when there is no such node now.
    bool press(const std::string& path);
    // A key press (the desktop keys), with the KeyMod bits held.
    void key(eng::Key k, uint8_t mods = 0);
    // The mouse wheel turned `notches` at the screen centre (positive away from the player).
    void wheel(float notches);
    void background();
    void foreground();

    // Runs one frame (delivering the queued input first).
    void step();
    long frame() const { return frame_; }

    // Runs the frames of `opt` with the events of `script` (dumps included).
    // Returns the process exit code.
    int run(const LaunchOptions& opt, const std::vector<ScriptEvent>& script);

    // A picture of the running scene as the display shows it; false when it
    // cannot be taken or written.
    bool writeScreenshot(const std::string& path) const;

    // The state report (one JSON object).
    std::string stateJson() const;

    // Destroys the scene (the master layer saves the record), closes the
    // store and lets go of the save folder.
    void finish();

    ~GameSession();

    // True when a window was asked for but no display could be opened.
    bool fellBackToHeadless() const { return fell_back_to_headless_; }
    // True when start() failed because another game holds the save folder.
    bool folderTaken() const { return folder_taken_; }

private:
    eng::FolderLock folder_lock_;  // held from start() to finish()
    bool folder_taken_ = false;
    bool fell_back_to_headless_ = false;
    long frame_ = 0;
    bool running_ = false;
};

// The process's signal handling: stop signals end the game saved, a closed
// pipe and a file-size limit are errors, not deaths. The program calls it
// before anything else runs (app/main.cpp); runGameMain again, harmlessly.
void installStopSignals();

// Puts every global of the game and the engine back to program start (tests).
void resetWorld();

// Whole-program entry used by main().
int runGameMain(int argc, char** argv);
// True once SIGINT, SIGTERM or SIGHUP asked the game to end (saved).
bool stopSignalled();
