#include "engine/log.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    // Standard error is only written when it takes the bytes at once: a pipe
    // nobody reads or a terminal on hold never stops the frame.
    std::string pending;   // echoed lines standard error has not taken yet
    uint64_t dropped = 0;  // lines left out since the last that was kept
    bool exit_flush = false;
};

// Never destroyed: nodes and caches may still log while statics go away.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

std::string droppedNote(uint64_t n) {
    return "log: " + std::to_string(n) + " lines were dropped while standard error was blocked\n";
}

// Hands standard error what it takes without waiting (or waiting at most
// `wait` in all). Called with the mutex held.
void pump(LogState& s, std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (s.pending.empty()) {
            if (s.dropped == 0) return;
            s.pending = droppedNote(s.dropped);
            s.dropped = 0;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{STDERR_FILENO, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return;  // full: later
        if ((p.revents & (POLLERR | POLLNVAL)) != 0 || (p.revents & POLLOUT) == 0) {
            // Nobody will ever read it (closed, gone): nothing to keep.
            s.pending.clear();
            s.dropped = 0;
            return;
        }
        // A pipe that says it takes bytes takes up to PIPE_BUF of them whole.
        const size_t chunk = std::min<size_t>(s.pending.size(), PIPE_BUF);
        const ssize_t n = ::write(STDERR_FILENO, s.pending.data(), chunk);
        if (n > 0) {
            s.pending.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            s.pending.clear();
            s.dropped = 0;
            return;
        }
    }
}

void flushAtExit() { flushLog(std::chrono::milliseconds(1000)); }

}  // namespace

void log(const char* fmt, ...) {
    char small[512];
    va_list args;
    va_start(args, fmt);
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
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);

    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) {
        if (!s.exit_flush) {
            s.exit_flush = true;
            std::atexit(flushAtExit);
        }
        pump(s, std::chrono::milliseconds(0));
        // The note of lines left out goes where they were left out.
        std::string add = s.dropped > 0 ? droppedNote(s.dropped) : std::string();
        add += line;
        add += '\n';
        if (s.pending.size() + add.size() <= kLogEchoBufferBytes) {
            s.pending += add;
            s.dropped = 0;
            pump(s, std::chrono::milliseconds(0));
        } else {
            ++s.dropped;
        }
    }
    if (s.lines.size() >= kLogRecordLimit) s.lines.erase(s.lines.begin(), s.lines.begin() + kLogRecordLimit / 2);
    s.lines.push_back(std::move(line));
}

bool flushLog(std::chrono::milliseconds limit) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.pending.empty() && s.dropped == 0) return true;
    pump(s, limit);
    return s.pending.empty() && s.dropped == 0;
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
