#include "engine/log.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/backend.h"
#include "engine/director.h"

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    std::condition_variable wake;  // the writer: lines to write
    std::condition_variable idle;  // flushLog: the writer has written all
    std::vector<std::string> lines;
    std::vector<AlertRecord> alerts;
    bool echo = true;
    // Standard error is written by a thread of its own: a pipe nobody reads
    // or a terminal on hold stops that thread, never the frame.
    std::string pending;     // echoed lines not yet handed to the writer
    uint64_t dropped = 0;    // lines left out since the last that got through
    bool writer_running = false;
    bool writing = false;    // the writer holds a batch
};

// Never destroyed: nodes and caches may still log while statics go away.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

// Writes all of `text` to standard error; false when it cannot be written at all.
bool writeAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (errno == EAGAIN) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            return false;  // closed or gone: the lines are dropped
        }
    }
    return true;
}

void writerLoop() {
    LogState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return !s.pending.empty() || s.dropped > 0; });
        std::string batch;
        batch.swap(s.pending);
        // The lines left out came after the ones queued before them.
        if (s.dropped > 0) {
            batch += "log: " + std::to_string(s.dropped) + " lines were dropped while standard error was blocked\n";
            s.dropped = 0;
        }
        s.writing = true;
        lock.unlock();
        writeAll(batch);
        lock.lock();
        s.writing = false;
        if (s.pending.empty() && s.dropped == 0) s.idle.notify_all();
    }
}

void flushAtExit() { flushLog(std::chrono::milliseconds(1000)); }

// Called with the mutex held.
void startWriter(LogState& s) {
    if (s.writer_running) return;
    s.writer_running = true;
    static const bool hooks = [] {
        // A child made by fork has no writer: it starts its own when it logs.
        pthread_atfork([] { state().mutex.lock(); },
                       [] { state().mutex.unlock(); },
                       [] {
                           LogState& c = state();
                           c.writer_running = false;
                           c.writing = false;
                           c.mutex.unlock();
                       });
        std::atexit(flushAtExit);
        return true;
    }();
    (void)hooks;
    std::thread(writerLoop).detach();
}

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
        if (s.pending.size() + line.size() + 1 > kLogEchoBufferBytes) {
            ++s.dropped;
        } else {
            s.pending += line;
            s.pending += '\n';
        }
        startWriter(s);
        s.wake.notify_one();
    }
    if (s.lines.size() >= kLogRecordLimit) s.lines.erase(s.lines.begin(), s.lines.begin() + kLogRecordLimit / 2);
    s.lines.push_back(std::move(line));
}

bool flushLog(std::chrono::milliseconds limit) {
    LogState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.writer_running) return s.pending.empty();
    return s.idle.wait_for(lock, limit, [&] { return s.pending.empty() && s.dropped == 0 && !s.writing; });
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
    if (Backend* b = Director::instance().getBackend()) b->showAlert(message, title);
}

const std::vector<AlertRecord>& recordedAlerts() { return state().alerts; }

}  // namespace eng
