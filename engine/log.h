// The engine's log and the native alert.
#pragma once

#include <string>
#include <vector>

namespace eng {

// printf-style line to standard error (and to the recorded log).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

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
