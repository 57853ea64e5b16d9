// Scripted input for headless runs and replays: one event a line,
//   FRAME tap X Y          a touch at design point (X, Y), origin bottom left
//   FRAME press PATH       a tap at the centre of the node PATH below the master layer
//   FRAME key NAME         a key press: space, a, b, backspace, 9, 0, h, escape, q, up, down,
//                          left, right or enter (the desktop keys); shift+NAME holds Shift with it
//   FRAME wheel N          the mouse wheel turned N notches (positive away from the player) at the screen centre
//   FRAME background       the app goes to the background
//   FRAME foreground       and comes back
//   FRAME dump FILE        write the scene tree to FILE after that frame
// Frames count from 1; an input at frame F is delivered before the update of
// frame F. Blank lines and '#' comments are allowed.
#pragma once

#include <string>
#include <vector>

struct ScriptEvent {
    enum Kind { Tap, Press, Background, Foreground, Dump, Key, Wheel } kind = Tap;
    long frame = 0;       // 1-based
    float x = 0, y = 0;   // Tap; Wheel: x is the notches
    std::string text;     // Press: node path; Dump: file; Key: key name
    int line = 0;         // source line, for messages
};

// Limits of a script: no real script comes near them, and they keep a wrong
// file (a stream, a huge log) from being read into memory.
constexpr size_t kMaxScriptLine = 4096;              // characters in one line
constexpr size_t kMaxScriptBytes = 64u * 1024 * 1024;  // the whole file

// Parses the whole script; on the first malformed or overlong line returns
// false with `error` naming the line (and echoing at most its start).
// Events come out sorted by frame, stable.
bool parseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);

// Reads and parses the script file at `path`: it must be a regular file of
// at most kMaxScriptBytes. False with `error` otherwise.
bool readInputScriptFile(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);
