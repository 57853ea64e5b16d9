// The game sees one narrow engine: no file of the game's folders reaches the
// back-end interface or a back end, directly or through the headers it
// includes. Follows the project's own #include "..." lines from every source
// file of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> projectIncludes(const fs::path& file) {
    static const std::regex include_line(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::ifstream in(file);
    std::vector<std::string> out;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, include_line)) out.push_back(m[1]);
    }
    return out;
}

bool isBackEnd(const std::string& header) {
    return header == "engine/backend.h" || header.rfind("engine/backends/", 0) == 0;
}

// The chain of includes from `file` to a back-end header, empty when none.
std::string chainToBackEnd(const fs::path& root, const std::string& file, std::set<std::string>& seen) {
    if (!seen.insert(file).second) return {};
    for (const std::string& inc : projectIncludes(root / file)) {
        if (isBackEnd(inc)) return file + " -> " + inc;
        if (!fs::exists(root / inc)) continue;  // a system or generated header
        const std::string rest = chainToBackEnd(root, inc, seen);
        if (!rest.empty()) return file + " -> " + rest;
    }
    return {};
}

TEST(PlatformEdge, NoGameFileReachesTheBackEndHeaders) {
    const fs::path root = SLOT_TEST_SOURCE_DIR;
    int files = 0;
    for (const char* folder : {"app", "scene", "rules", "reels", "machines", "bonus", "ui", "fx"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            ++files;
            std::set<std::string> seen;
            const std::string rel = fs::relative(entry.path(), root).string();
            EXPECT_EQ(chainToBackEnd(root, rel, seen), "") << "the game reaches past the engine's edge";
        }
    }
    EXPECT_GT(files, 20) << "the game's sources were not found under " << root;
}

}  // namespace

namespace {

// The build settings reach the code through the generated build_settings.h,
// not as definitions on every compile line.
TEST(PlatformEdge, BuildSettingsAreNotOnEveryCompileLine) {
    std::ifstream in(std::string(SLOT_TEST_BINARY_DIR) + "/compile_commands.json");
    ASSERT_TRUE(in) << "no compile_commands.json in " << SLOT_TEST_BINARY_DIR;
    std::stringstream text;
    text << in.rdbuf();
    const std::string commands = text.str();
    ASSERT_NE(commands.find("app/slot.cpp"), std::string::npos);
    for (const char* setting : {"-DSLOT_KEY", "-DSLOT_APP_TITLE", "-DSLOT_TITLE_NOTICE", "-DSLOT_MORE_GAMES_URL",
                                "-DSLOT_DEFAULT_ASSET_DIR"}) {
        EXPECT_EQ(commands.find(setting), std::string::npos) << setting << " is a compile definition";
    }
}

}  // namespace
