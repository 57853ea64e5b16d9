/*
 * Formats printf-style messages, echoes them to standard error and keeps a bounded record; alerts
 * are recorded too before they go to the backend. One process-wide state, created on first use,
 * holds both records and the echo switch, and its mutex guards each change. The getters return
 * references to the live vectors, so later calls change what the caller sees.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/backend.h"
#include "engine/director.h"

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<AlertRecord> alerts;
    bool echo = true;
};

// Never destroyed: nodes and caches may still log while statics go away.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

}  // namespace

void log(const char* fmt, ...) {
    char small[512];
    va_list args;
    va_start(args, fmt);
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = fmt;
    } else if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, static_cast<size_t>(n));
    } else {
        // One extra byte for the terminator, cut off again below: 600 characters need 601.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);

    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    // At 4096 stored lines the oldest 2048 go, and the new line becomes number 2049.
    if (s.lines.size() >= kLogRecordLimit) s.lines.erase(s.lines.begin(), s.lines.begin() + kLogRecordLimit / 2);
    s.lines.push_back(std::move(line));
}

const std::vector<std::string>& recordedLog() { return state().lines; }

void clearRecordedLog() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

void clearRecordedAlerts() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.alerts.clear();
}

void setLogEcho(bool echo_to_stderr) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = echo_to_stderr;
}

void messageBox(const std::string& message, const std::string& title) {
    {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.alerts.push_back({message, title});
    }
    // The lock is released by now, so a backend that logs does not block on the same mutex.
    if (Backend* b = Director::instance().getBackend()) b->showAlert(message, title);
}

const std::vector<AlertRecord>& recordedAlerts() { return state().alerts; }

}  // namespace eng
