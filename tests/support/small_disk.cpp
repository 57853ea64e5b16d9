/*
 * Forks a child that enters a private mount namespace, mounts a small tmpfs there and runs the
 * given body on it while the parent waits. A pipe carries setup failures only: text on it means
 * the body never ran, and an empty pipe means the exit status is the result.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In the child: a private mount namespace, as root of a user namespace when
// not root already. An empty string when it worked, else why not.
std::string enterMountNamespace() {
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0) {
        // Without this the tmpfs could propagate to the parent's mounts through shared mount
        // points.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        }
        return "";
    }
    // Read before unshare: inside the new user namespace the ids show as the overflow ids until
    // the maps are written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return std::string("no user namespace for a private tmpfs: ") + std::strerror(errno);
    }
    // An unprivileged process may write gid_map only after setgroups is denied.
    writeFile("/proc/self/setgroups", "deny");
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return "cannot map the user into the namespace";
    }
    return "";
}

}  // namespace

int runOnSmallDisk(const std::string& mount_dir, long bytes, const std::function<int()>& body, std::string& why_not) {
    int report[2];
    if (::pipe(report) != 0) {
        why_not = "no pipe";
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        std::string why = enterMountNamespace();
        if (why.empty()) {
            const std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
            if (::mount("slot-test", mount_dir.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
                why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            }
        }
        if (!why.empty()) {
            [[maybe_unused]] const ssize_t w = ::write(report[1], why.data(), why.size());
            _exit(255);
        }
        ::close(report[1]);
        // _exit skips the exit handlers and stdio buffers copied from the parent by the fork.
        _exit(body() & 0xff);
    }
    ::close(report[1]);
    std::string why;
    char buf[256];
    // Ends at end of file, which needs both write ends closed: the parent's above, and the child's
    // before the body starts.
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!why.empty()) {
        why_not = why;
        return -1;
    }
    // A death is the test's result, not a reason to skip.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void fillDisk(const std::string& dir) {
    std::ofstream out(dir + "/fill", std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    // A tmpfs can still take a last partial block; take that too.
    out.clear();
    // Flushing each byte makes a full disk fail at once, which ends the loop.
    for (int i = 0; i < 4096 && out.put('x'); ++i) out.flush();
}
