#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace eng {

namespace {

long readHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    return pid > 0 ? pid : 0;
}

}  // namespace

FolderLock::Result FolderLock::acquire(const std::string& dir) {
    release();
    holder_ = 0;
    const std::string path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + "store.lock";
    // O_NOFOLLOW: a link planted in the save folder must not make us write elsewhere.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT)) {
        // A folder we may only read still locks against another game in it.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        log("store: cannot make the lock file %s (%s); another game on this folder would not be noticed",
            path.c_str(), std::strerror(errno));
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            holder_ = readHolder(fd);
            ::close(fd);
            return Result::HeldElsewhere;
        }
        ::close(fd);
        log("store: cannot lock %s (%s); another game on this folder would not be noticed", path.c_str(),
            std::strerror(err));
        return Result::Unavailable;
    }
    fd_ = fd;
    // Who holds it, for the message the next one gets. A full disk may refuse
    // even these few bytes; the lock holds without them.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t w = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return Result::Locked;
}

void FolderLock::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace eng
