/*
 * Checks the type and size of a file before opening it, then reads it in one go into a buffer of
 * the size found.
 */
#include "tools/slotmath/data_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {
constexpr std::uintmax_t kMaxDataFileBytes = 64ull * 1024 * 1024;  // as the game's asset files
}

bool readDataFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        error = "cannot be read";
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        error = "is not a regular file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxDataFileBytes) {
        error = ec ? "cannot be read" : "is larger than 64 MiB";
        return false;
    }
    // Opened only after the type check, because opening a FIFO would wait for a writer.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    // Read no more than the limit even if the file grows meanwhile.
    text.assign(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<size_t>(in.gcount()));
    // A file that shrank meanwhile sets eofbit and failbit but not badbit, so the shorter text,
    // already cut to the bytes read, is accepted.
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    return true;
}
