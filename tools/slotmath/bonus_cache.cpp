/*
 * Stores one bonus run as a single line of text, in a file whose name carries the whole key:
 * machine, seed, game count and program stamp. Loading and saving both build that name through
 * bonusCachePath, so an empty path turns either of them into a no-op. Failures are silent: a load
 * returns false and a save leaves nothing new.
 */
#include "tools/slotmath/bonus_cache.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string cacheDir() {
    // Once set, this variable decides alone, even when empty; the two below are passed over when
    // empty.
    if (const char* d = std::getenv("SLOTMATH_CACHE")) return std::string(d) == "off" ? "" : d;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/slotmath";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/slotmath";
    return "";
}

// The program that plays the bonus games: a rebuilt one may play them otherwise.
std::string programStamp() {
    // Any failure here gives an empty stamp, which bonusCachePath turns into no path, so a run is
    // never kept under a name that cannot tell builds apart.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    const auto size = fs::file_size(exe, ec);
    if (ec) return "";
    const auto time = fs::last_write_time(exe, ec);
    if (ec) return "";
    return std::to_string(size) + "-" + std::to_string(static_cast<uint64_t>(time.time_since_epoch().count()));
}

}  // namespace

std::string bonusCachePath(int machine, uint64_t seed, uint64_t games) {
    const std::string dir = cacheDir();
    const std::string stamp = programStamp();
    if (dir.empty() || stamp.empty()) return "";
    return dir + "/bonus-m" + std::to_string(machine) + "-s" + std::to_string(seed) + "-n" + std::to_string(games) +
           "-" + stamp + ".txt";
}

bool loadBonusRun(int machine, uint64_t seed, uint64_t games, BonusStats& out) {
    const std::string path = bonusCachePath(machine, seed, games);
    if (path.empty()) return false;
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    BonusStats b;
    unsigned long long n = 0;
    long long sum = 0, max = 0;
    double sum_sq = 0;
    // The closing %c must find nothing: getline has dropped the newline, so a whole line converts
    // 4 fields and one with trailing text converts 5.
    char end = 0;
    // The square sum is kept in hexadecimal, so it reads back to the bit.
    if (std::sscanf(line.c_str(), "%llu %lld %la %lld%c", &n, &sum, &sum_sq, &max, &end) != 4) return false;
    if (n != games) return false;
    b.games = n;
    b.sum = sum;
    b.sum_sq = sum_sq;
    b.max = max;
    // Assigned only once everything has matched, so a failed load leaves the caller's value as it
    // was.
    out = b;
    return true;
}

void saveBonusRun(int machine, uint64_t seed, const BonusStats& run) {
    const std::string path = bonusCachePath(machine, seed, run.games);
    if (path.empty() || run.games == 0) return;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) return;
    // Written aside and renamed, so a reader never meets half a file.
    const std::string part = path + ".part" + std::to_string(::getpid());
    {
        // The inner block closes the stream before the rename below; the process id in the name
        // keeps two tools saving the same run apart.
        std::ofstream out(part, std::ios::trunc);
        char text[128];
        std::snprintf(text, sizeof text, "%llu %lld %a %lld\n", static_cast<unsigned long long>(run.games),
                      static_cast<long long>(run.sum), run.sum_sq, static_cast<long long>(run.max));
        out << text;
        if (!out.flush()) {
            out.close();
            fs::remove(part, ec);
            return;
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        return;
    }
    // The same run kept by an earlier build of the tool is no use any more.
    const std::string name = fs::path(path).filename().string();
    // For bonus-m2-s7-n1000-52-99.txt the key is "bonus-m2-s7-n1000-"; its last dash keeps a run
    // of 10000 games from matching.
    const std::string key = name.substr(0, name.find('-', name.find("-n") + 2) + 1);
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(path).parent_path(), ec)) {
        const std::string other = e.path().filename().string();
        if (other != name && other.compare(0, key.size(), key) == 0 && other.find(".part") == std::string::npos)
            fs::remove(e.path(), ec);
    }
}
