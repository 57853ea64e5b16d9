// rngstream: the game's random numbers as raw 32-bit words (little endian) on
// standard output until the reader stops, for statistical suites
// (scripts/rngtest pipes it into dieharder).
//
//   rngstream source --seed S   the seeded source (setRandomSeed), word by word
//   rngstream source --system   the operating system's random device
//   rngstream draws --seed S    getRamdam(0, 4294967295) one after another: the
//                               first word of a generator freshly seeded from
//                               each source word, as every draw of the game
//
// Draws are mapped from their source words on every core, in order.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rules/random.h"

namespace {

bool writeAll(const std::vector<uint32_t>& words) {
    const char* p = reinterpret_cast<const char*>(words.data());
    size_t left = words.size() * sizeof(uint32_t);
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the reader has had enough
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: rngstream source (--seed S | --system) | rngstream draws --seed S\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 3) return usage();
    const std::string what = argv[1];
    const std::string how = argv[2];
    if (what != "source" && what != "draws") return usage();
    if (how == "--seed" && argc == 4) {
        char* end = nullptr;
        const unsigned long long s = std::strtoull(argv[3], &end, 10);
        if (*end || s > 0xFFFFFFFFull) return usage();
        setRandomSeed(static_cast<uint32_t>(s));
    } else if (how == "--system" && argc == 3 && what == "source") {
        useSystemRandom();
    } else {
        return usage();
    }

    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
    std::vector<uint32_t> block(1u << 20);
    for (;;) {
        for (uint32_t& w : block) w = randomSourceWord();
        if (what == "draws") {
            std::vector<std::thread> pool;
            for (unsigned t = 0; t < threads; ++t) {
                pool.emplace_back([&, t] {
                    for (size_t i = t; i < block.size(); i += threads) block[i] = ramdamFromWord(block[i], 0, 0xFFFFFFFFu);
                });
            }
            for (std::thread& th : pool) th.join();
        }
        if (!writeAll(block)) return 0;
    }
}
