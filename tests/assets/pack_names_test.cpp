// Every picture, font and sound name written in the game's code is in the
// generated pack: the string literals of the game's folders ending in .png,
// .fnt, .ttf or .ogg are looked up in the frame lists and files of the pack.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>

#include "engine/textures.h"
#include "pack_reader.h"

namespace {

using namespace packtest;

struct Literal {
    std::string text;
    int line = 0;
};

// String literals of C++ source, outside comments; char literals and digit
// separators (2'500'000) are stepped over, raw strings are read whole.
std::vector<Literal> stringLiterals(const std::string& src) {
    std::vector<Literal> out;
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto skipTo = [&](const std::string& end) {
        size_t e = src.find(end, i);
        size_t stop = e == std::string::npos ? n : e + end.size();
        for (; i < stop; ++i)
            if (src[i] == '\n') ++line;
    };
    while (i < n) {
        char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            skipTo("\n");
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i += 2;
            skipTo("*/");
        } else if (c == 'R' && i + 1 < n && src[i + 1] == '"') {
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos) break;
            std::string end = ")" + src.substr(i + 2, open - i - 2) + "\"";
            int at = line;
            i = open + 1;
            size_t start = i;
            skipTo(end);
            out.push_back({src.substr(start, i - start - end.size()), at});
        } else if (c == '"') {
            Literal lit{"", line};
            for (++i; i < n && src[i] != '"' && src[i] != '\n'; ++i) {
                if (src[i] == '\\' && i + 1 < n) ++i;
                lit.text.push_back(src[i]);
            }
            ++i;
            out.push_back(lit);
        } else if (c == '\'') {
            // After a (hex) digit it separates digits, unless it is the u8'x' prefix.
            bool separator = i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])) &&
                             !(src[i - 1] == '8' && i > 1 && src[i - 2] == 'u');
            ++i;
            if (!separator) {
                for (; i < n && src[i] != '\'' && src[i] != '\n'; ++i)
                    if (src[i] == '\\') ++i;
                ++i;
            }
        } else {
            ++i;
        }
    }
    return out;
}

TEST(PackNames, LiteralScannerSkipsCommentsAndCharacters) {
    const std::string src =
        "// \"commented.png\"\n"
        "auto a = \"title_back.png\"; /* \"block.png\"\n\"also.png\" */\n"
        "char q = '\"'; int big = 2'500'000; auto b = \"esc\\\"aped.ogg\";\n"
        "auto r = R\"x(raw \"inner\" name.fnt)x\";\n";
    std::vector<Literal> lits = stringLiterals(src);
    ASSERT_EQ(3u, lits.size());
    EXPECT_EQ("title_back.png", lits[0].text);
    EXPECT_EQ(2, lits[0].line);
    EXPECT_EQ("esc\"aped.ogg", lits[1].text);
    EXPECT_EQ(4, lits[1].line);
    EXPECT_EQ("raw \"inner\" name.fnt", lits[2].text);
    EXPECT_EQ(5, lits[2].line);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Files the game writes itself at run time, not part of the pack.
const std::set<std::string> kWrittenByTheGame = {
    "screenshot.png",  // the social post's screenshot, in the writable folder
};

TEST(PackNames, EveryNameTheGameUsesIsInThePack) {
    const fs::path root = assetRoot();
    std::set<std::string> frames;
    std::set<std::string> files;  // relative paths of the pack
    for (const std::string& rel : packFiles("")) files.insert(rel);
    for (const std::string& rel : packFiles(".plist")) {
        std::vector<eng::SpriteFrame> list;
        std::string texture;
        auto text = readText(root / rel);
        ASSERT_TRUE(text && eng::parseFrameList(*text, 4.8f, list, texture)) << rel;
        for (const eng::SpriteFrame& f : list) frames.insert(f.name);
    }
    ASSERT_FALSE(frames.empty()) << "no frame lists in " << root;

    // A picture file may be asked for through a search path: any folder of the pack.
    auto packHolds = [&](const std::string& name) {
        for (const std::string& f : files)
            if (f == name || endsWith(f, "/" + name)) return true;
        return false;
    };

    const fs::path src_root = fs::path(SLOT_TEST_SOURCE_DIR);
    size_t scanned = 0, checked = 0;
    std::vector<std::string> missing;
    for (const char* folder : {"app", "scene", "rules", "reels", "machines", "bonus", "ui", "fx"}) {
        if (!fs::is_directory(src_root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(src_root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++scanned;
            auto text = readText(entry.path());
            ASSERT_TRUE(text) << entry.path();
            for (const Literal& lit : stringLiterals(*text)) {
                const std::string& s = lit.text;
                const bool png = endsWith(s, ".png");
                if (!png && !endsWith(s, ".fnt") && !endsWith(s, ".ttf") && !endsWith(s, ".ogg")) continue;
                // Built at run time ("pic%d_1.png"), a bare suffix glued on
                // later, or a sentence: not a name this test can check.
                if (s.find('%') != std::string::npos || s.find_first_of(" \t") != std::string::npos ||
                    s.size() == 4 || kWrittenByTheGame.count(s))
                    continue;
                ++checked;
                bool found = png ? frames.count(s) > 0 || packHolds(s) : fs::is_regular_file(root / s);
                if (!found) {
                    missing.push_back(fs::relative(entry.path(), src_root).generic_string() + ":" +
                                      std::to_string(lit.line) + ": \"" + s + "\"");
                }
            }
        }
    }
    ASSERT_GT(scanned, 0u) << "no game sources under " << src_root;
    EXPECT_GT(checked, 0u) << "no asset names found in the game's sources";
    std::ostringstream msg;
    for (const std::string& m : missing) msg << "\n  " << m;
    EXPECT_TRUE(missing.empty()) << missing.size() << " names the game uses are not in the pack at " << root
                                 << " (add them to tools/assetgen/manifest.txt or its manifests/):" << msg.str();
}

}  // namespace
