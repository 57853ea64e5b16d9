// A full file system on demand: a child process in a mount namespace of its
// own with a small tmpfs at `mount_dir`, where the test's `body` runs (and
// may start the game). Needs user namespaces or root; without them the
// caller skips with the reason given.
#pragma once

#include <functional>
#include <string>

// Runs `body` in the child with a tmpfs of `bytes` mounted at `mount_dir`
// (an existing empty folder; the mount is gone when the child ends). Returns
// the body's return value (0..255; 128 + the signal when the child died of
// one), or -1 with `why_not` set when no such file system could be had (the
// body never ran).
int runOnSmallDisk(const std::string& mount_dir, long bytes, const std::function<int()>& body, std::string& why_not);

// Fills the file system holding `dir` with a file `dir`/fill until it is full.
void fillDisk(const std::string& dir);
