// The engine's log and the native alert.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace eng {

// printf-style line to standard error (and to the recorded log). Never
// waits for standard error: the lines go out through a thread of the log's
// own, and while standard error takes nothing (a pipe nobody reads) at most
// kLogEchoBufferBytes of them wait; the rest are dropped, and a line says
// how many once standard error takes lines again.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
constexpr size_t kLogEchoBufferBytes = 64 * 1024;
// Waits at most `limit` for the waiting lines to be written; true when they
// were. The program calls it before it writes to standard error itself; at
// exit it runs by itself (for a second at most).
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
