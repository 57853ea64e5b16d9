/*
 * Counts the inputs a fuzz target took or refused and prints the totals when the process exits
 * normally. accepted() and rejected() add to one shared Tally, made on first use, whose destructor
 * does the printing. An empty reason or a failed require() aborts instead, which runs no static
 * destructors, so such a run ends with its message and no tally.
 */
#include "fuzz_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace fuzz {
namespace {

struct Tally {
    unsigned long long taken = 0;
    unsigned long long refused = 0;
    std::map<std::string, unsigned long long> reasons;

    ~Tally() {
        std::fprintf(stderr, "fuzz tally: %llu inputs accepted, %llu rejected with a reason\n", taken, refused);
        std::vector<std::pair<unsigned long long, std::string>> top;
        for (const auto& [why, n] : reasons) top.emplace_back(n, why);
        // Sorting through reverse iterators puts the largest count first; equal counts go by text,
        // also descending.
        std::sort(top.rbegin(), top.rend());
        if (top.size() > 25) top.resize(25);
        for (const auto& [n, why] : top) std::fprintf(stderr, "  %10llu  %s\n", n, why.c_str());
        if (reasons.size() > 25) std::fprintf(stderr, "  ... %zu distinct reasons in all\n", reasons.size());
    }
};

Tally& tally() {
    static Tally t;
    return t;
}

// Digits folded to one '#', long quotes cut, so reasons group.
std::string fold(const std::string& reason) {
    std::string out;
    for (char c : reason) {
        const bool digit = std::isdigit(static_cast<unsigned char>(c));
        // Once the output ends in '#', further digits are dropped: "at 120" and "at 7" both become
        // "at #".
        if (digit && !out.empty() && out.back() == '#') continue;
        out += digit ? '#' : (std::isprint(static_cast<unsigned char>(c)) ? c : '?');
        if (out.size() >= 100) break;
    }
    return out;
}

}  // namespace

void accepted() { ++tally().taken; }

void rejected(const std::string& reason) {
    if (reason.empty()) {
        std::fprintf(stderr, "fuzz: an input was rejected without a reason\n");
        std::abort();
    }
    ++tally().refused;
    // Bounds the memory of a long run. Once 10000 different reasons are held, no reason's count
    // grows any more, while refused still does.
    if (tally().reasons.size() < 10000) ++tally().reasons[fold(reason)];
}

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: broken property: %s\n", what);
    std::abort();
}

}  // namespace fuzz
