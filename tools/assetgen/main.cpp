// assetgen: writes the game's whole asset pack from the manifest.
//
//   assetgen --manifest tools/assetgen/manifest.txt --out build/<preset>/assets
//            --font-regular DejaVuSans.ttf --font-bold DejaVuSans-Bold.ttf [--jobs N]
//
// Atlases, fonts and sounds are independent jobs run on a small thread pool,
// largest first so the long ones do not end up last. Exit status 0 only when
// every file was written.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "build_settings.h"
#include "tools/assetgen/assetgen.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// One unit of work for the thread pool. run returns false on failure and leaves the reason in its
// string argument, which main prints after name. cost is only compared with other costs, to order
// the list.
struct Job {
    std::string name;
    double cost;
    std::function<bool(std::string&)> run;
};

// Reads in binary mode because the same function loads the manifest, serves parseManifest as its
// file reader and copies fonts byte for byte. An empty file gives true and an empty string; false
// means the file did not open.
bool readText(const fs::path& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Can be run again over an existing pack: a link that already holds the wanted target is kept, one
// with another target is replaced, and a real file or directory in its place is refused rather
// than deleted.
bool makeLink(const Output& out, const LinkSpec& l, std::string& error) {
    const fs::path link = out.root / l.path;
    std::error_code ec;
    fs::create_directories(link.parent_path(), ec);
    if (fs::is_symlink(link, ec)) {
        if (fs::read_symlink(link, ec) == fs::path(l.target)) return true;
        fs::remove(link, ec);
    } else if (fs::exists(link, ec)) {
        error = l.path + " exists and is not a link; remove it";
        return false;
    }
    // The target is stored as written, so a relative one resolves from the link's own directory,
    // not from the working directory.
    fs::create_symlink(l.target, link, ec);
    if (ec) {
        error = "cannot link " + l.path + " -> " + l.target + ": " + ec.message();
        return false;
    }
    // exists follows the link, so it is false when the target is absent; the dangling link is then
    // removed again.
    if (!fs::exists(link, ec)) {
        error = "link " + l.path + " points at " + l.target + ", which the pack does not hold";
        fs::remove(link, ec);
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen --manifest FILE --out DIR --font-regular TTF --font-bold TTF [--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest_path, out_dir, regular, bold;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so a last argument standing alone is a usage error whatever
        // it says.
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--manifest") manifest_path = v;
        else if (a == "--out") out_dir = v;
        else if (a == "--font-regular") regular = v;
        else if (a == "--font-bold") bold = v;
        else if (a == "--jobs") jobs = static_cast<unsigned>(std::max(1, std::atoi(v.c_str())));
        else return usage();
    }
    if (manifest_path.empty() || out_dir.empty() || regular.empty() || bold.empty()) return usage();

    const auto t0 = std::chrono::steady_clock::now();
    std::string text, error;
    if (!readText(manifest_path, text)) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", manifest_path.c_str());
        return 1;
    }
    Manifest m;
    if (!parseManifest(text, manifest_path, m, error, readText)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!initText(regular, bold, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    Output out;
    out.root = out_dir;
    for (int i = 0; i < 4; ++i) out.key.w[i] = build_settings::kArchiveKey[i];

    std::vector<Job> list;
    // The lambdas keep references to elements of m and to out, so neither may be changed or moved
    // until the pool has been joined.
    for (const AtlasSpec& a : m.atlases)
        list.push_back({a.texture, atlasCost(a), [&out, &a](std::string& e) { return buildAtlas(out, a, e); }});
    for (const FontSpec& f : m.fonts)
        list.push_back({f.path, 1.0e6, [&out, &f](std::string& e) { return buildFont(out, f, e); }});
    for (const SoundSpec& s : m.sounds)
        list.push_back({s.path, soundCost(s), [&out, &s](std::string& e) { return buildSound(out, s, e); }});
    for (const CopySpec& c : m.copies) {
        list.push_back({c.path, 1.0, [&](std::string& e) {
                            std::string bytes;
                            const std::string& src = c.bold ? bold : regular;
                            if (!readText(src, bytes)) {
                                e = "cannot read " + src;
                                return false;
                            }
                            return writeFile(out, c.path, std::vector<uint8_t>(bytes.begin(), bytes.end()), e);
                        }});
    }
    // Stable, so jobs of equal cost, such as the fonts at 1.0e6, keep their manifest order.
    std::stable_sort(list.begin(), list.end(), [](const Job& a, const Job& b) { return a.cost > b.cost; });

    std::atomic<size_t> next{0};
    std::mutex fail_lock;
    std::vector<std::string> failures;
    auto worker = [&]() {
        // The atomic increment hands each index to one worker, and a worker leaves once its index
        // reaches the list size. A failed job is recorded and the rest still run.
        for (size_t i; (i = next++) < list.size();) {
            std::string e;
            if (!list[i].run(e)) {
                std::lock_guard<std::mutex> lock(fail_lock);
                failures.push_back(list[i].name + ": " + e);
            }
        }
    };
    // No more threads than jobs. The main thread is one of them: with jobs at 4, three are started
    // and the fourth is the direct worker call. An empty list gives 0, starts none, and that call
    // returns at once.
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(list.size()));
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < jobs; ++i) pool.emplace_back(worker);
    worker();
    // After the joins no worker is left, so failures is used below without the lock and the text
    // state can be shut down.
    for (std::thread& t : pool) t.join();
    shutdownText();

    // Links last: they must point at files the jobs have written.
    for (const LinkSpec& l : m.links) {
        std::string e;
        if (!makeLink(out, l, e)) failures.push_back(e);
    }
    if (!failures.empty()) {
        for (const std::string& f : failures) std::fprintf(stderr, "assetgen: error: %s\n", f.c_str());
        return 1;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("assetgen: %zu atlases, %zu fonts, %zu sounds, %zu copies, %zu links in %.2f s on %u threads\n",
                m.atlases.size(), m.fonts.size(), m.sounds.size(), m.copies.size(), m.links.size(), secs, jobs);
    return 0;
}
