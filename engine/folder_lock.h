// One game at a time on a save folder. Two processes playing on the same
// store would each save over the other's progress, so the launcher takes an
// exclusive lock on `DIR/store.lock` before it opens the store and keeps it
// for the whole run. The lock is the kernel's (flock): it goes with the
// process, however the process ends, so a killed game never leaves a stale
// lock behind. The file itself stays and holds the holder's process id.
#pragma once

#include <string>

namespace eng {

class FolderLock {
public:
    enum class Result {
        Locked,      // this process holds the folder now
        HeldElsewhere,  // another process holds it; `holder` says which when known
        Unavailable,    // no lock file can be had (an unwritable folder, a full disk); logged
    };

    FolderLock() = default;
    ~FolderLock() { release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Called by the launcher before the store opens. Never waits.
    Result acquire(const std::string& dir);
    void release();
    bool held() const { return fd_ >= 0; }
    // After HeldElsewhere: the other process's id as its lock file says, or 0.
    long holder() const { return holder_; }

private:
    int fd_ = -1;
    long holder_ = 0;
};

}  // namespace eng
