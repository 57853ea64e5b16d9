// Shelf packer: tallest first, left to right, a new shelf when a row is full.
// Good enough for a few dozen placeholder frames; tried on every power-of-two
// size, smallest area first.
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "tools/assetgen/assetgen.h"

namespace assetgen {

namespace {

// Finds the smallest power-of-two texture that this shelf method can fill with the given frames,
// and the place of each. shelfPack sorts indices, not the sizes themselves, and hands candidate
// textures to packInto until one fits. packInto writes at the original index, so out stays
// parallel to sizes; a failed try leaves partial positions that the next one overwrites.
bool packInto(const std::vector<std::pair<int, int>>& sizes, const std::vector<size_t>& order, int padding, int w,
              int h, std::vector<Placement>& out) {
    int x = 0, y = 0, shelf = 0;
    for (size_t idx : order) {
        auto [fw, fh] = sizes[idx];
        if (fw > w) return false;
        // Padding goes between frames only, not at the texture's edge.
        if (x > 0 && x + fw > w) {
            y += shelf + padding;
            x = 0;
            shelf = 0;
        }
        if (y + fh > h) return false;
        out[idx] = {x, y};
        x += fw + padding;
        shelf = std::max(shelf, fh);
    }
    return true;
}

}  // namespace

bool shelfPack(const std::vector<std::pair<int, int>>& sizes, int padding, int max_side, int& tex_w, int& tex_h,
               std::vector<Placement>& out) {
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].second != sizes[b].second) return sizes[a].second > sizes[b].second;
        return sizes[a].first > sizes[b].first;
    });

    std::vector<std::pair<int, int>> candidates;
    for (int w = 1; w <= max_side; w *= 2)
        for (int h = 1; h <= max_side; h *= 2) candidates.emplace_back(w, h);
    std::stable_sort(candidates.begin(), candidates.end(), [](auto a, auto b) {
        long long aa = 1LL * a.first * a.second, bb = 1LL * b.first * b.second;
        if (aa != bb) return aa < bb;
        // Equal areas: the squarer one first, then the wider, so 8x4 is tried before 4x8.
        return std::abs(a.first - a.second) < std::abs(b.first - b.second) ||
               (a.first - a.second == b.second - b.first && a.first > b.first);
    });

    long long need = 0;
    for (auto [w, h] : sizes) need += 1LL * w * h;
    out.assign(sizes.size(), {});
    for (auto [w, h] : candidates) {
        // need ignores padding, so this only skips hopeless sizes; packInto decides.
        if (1LL * w * h < need) continue;
        if (packInto(sizes, order, padding, w, h, out)) {
            tex_w = w;
            tex_h = h;
            return true;
        }
    }
    return false;
}

}  // namespace assetgen
