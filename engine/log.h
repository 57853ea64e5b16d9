// The engine's log and the native alert.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace eng {

// printf-style line to standard error (and to the recorded log). Never
// waits for standard error: it is written only as far as it takes bytes
// at once. While it takes nothing (a pipe nobody reads) at most
// kLogEchoBufferBytes of lines wait; later ones are dropped, and a line says
// how many where they were left out once it takes lines again (the next
// line logged, a frame or the program's end sends the waiting ones).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
constexpr size_t kLogEchoBufferBytes = 64 * 1024;
// Sends the waiting lines, waiting at most `limit` for standard error; true
// when none are left. The director calls it every frame with no wait; at
// exit it runs by itself with a second.
bool flushLog(std::chrono::milliseconds limit);

// The lines logged since the last clear, at most the latest
// kLogRecordLimit: a long run drops the older half when it fills. Tests read it.
constexpr size_t kLogRecordLimit = 4096;
const std::vector<std::string>& recordedLog();
void clearRecordedLog();
// On at program start; the game's --quiet-log and quiet tests switch it off.
void setLogEcho(bool echo_to_stderr);

// Native alert box (desktop: a message window; headless: recorded).
void messageBox(const std::string& message, const std::string& title);
struct AlertRecord {
    std::string message;
    std::string title;
};
const std::vector<AlertRecord>& recordedAlerts();
void clearRecordedAlerts();

}  // namespace eng
