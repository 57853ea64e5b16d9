// slotmath check on the shipped data and on copies with one constraint broken.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "tools/slotmath/data_check.h"
#include "tools/slotmath/machine_math.h"

namespace {

namespace fs = std::filesystem;

// Runs the slotmath data check on the shipped folder, then on copies spoiled on purpose, and
// compares the complaint lines and exit codes with what each case expects. Cells are addressed by
// counting tags in the raw text, so an edit changes one value and leaves the other bytes alone.
// The fixture keeps a scratch copy in dir_; looped cases remove it and call SetUp again before
// spoiling the next file. The last test needs no copy and only looks at how the tool reacts to an
// output it cannot write.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, not an error; a cell edit on that text
    // then throws because no tag is found.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offset of the text of the n-th `tag` element (0-based) after `from`.
size_t nthValue(const std::string& text, const std::string& tag, size_t from, int n) {
    size_t at = from;
    for (int i = 0; i <= n; ++i) {
        at = text.find("<" + tag + ">", at);
        // The npos travels on: a search from npos finds nothing either, and substr or replace at
        // npos throws std::out_of_range, so a missing cell cannot pass as a silent no-op.
        if (at == std::string::npos) return at;
        // The 2 covers the angle brackets. This puts the offset on the first character of the
        // element's text, and the next round searches behind the tag just matched.
        at += tag.size() + 2;
    }
    return at;
}

// The "pic" of a reel (1..5) and position, or the "coin" of a pic (1..13)
// and count, read and replaced in a file's text.
struct XmlCell {
    std::string outer, inner, value;
    int outer_no, inner_no;
    // Elements count by their order in the file. For pay(4, 3) this goes to the 4th "pic" tag and
    // then to the 3rd "coin" after it. The second search does not stop where the outer element
    // ends, so inner_no must lie within that element or a later element's value is hit.
    size_t find(const std::string& text) const {
        const size_t start = nthValue(text, outer, 0, outer_no - 1);
        return nthValue(text, value, start, inner_no);
    }
    std::string get(const std::string& text) const {
        const size_t at = find(text);
        return text.substr(at, text.find('<', at) - at);
    }
    // The new text may be longer or shorter than the old, which moves the later offsets; that is
    // why the position is searched afresh on every call and not kept.
    void set(std::string& text, const std::string& v) const {
        const size_t at = find(text);
        text.replace(at, text.find('<', at) - at, v);
    }
};
XmlCell strip(int reel, int pos) { return {"reel", "rank", "pic", reel, pos}; }
XmlCell pay(int pic, int count) { return {"pic", "kindof", "coin", pic, count - 1}; }

class SlotmathCheck : public ::testing::Test {
protected:
    // Also called directly by tests that loop over cases. It assigns dir_ anew, so a path built
    // from dir_ must be made after this call.
    void SetUp() override {
        dir_ = makeTempDir("slotmath");
        fs::copy(SLOT_TEST_DATA_DIR, dir_, fs::copy_options::recursive);
    }
    // Removes only the folder dir_ names at that moment, so a test must remove the old copy itself
    // before it calls SetUp again.
    void TearDown() override { removeTree(dir_); }
    void edit(const std::string& name, const std::function<void(std::string&)>& change) {
        std::string text = readText(dir_ + "/" + name);
        change(text);
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before a check reads it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string dir_;
};

TEST_F(SlotmathCheck, ShippedDataHolds) {
    const std::vector<std::string> lines = checkDataFolder(SLOT_TEST_DATA_DIR);
    for (const std::string& l : lines) ADD_FAILURE() << l;
    EXPECT_TRUE(lines.empty());
}

TEST_F(SlotmathCheck, EachBrokenConstraintIsNamed) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(std::string&)> change;
        std::string expected;  // a line holding this follows the file name
    };
    // Reels count from 1 and positions from 0, in strip() as in the expected lines: strip(2, 5) is
    // reported as "reel 2 position 5". Several expected texts stop early, so the rest of the line
    // is left open.
    const std::vector<Case> cases = {
        {"empty symbol", "kanzashi/pic_nomal_1.xml", [](std::string& t) { strip(1, 0).set(t, "0"); },
         "pic_nomal_1.xml: reel 1: position 0: empty symbol 0"},
        {"pic out of range", "nangoku/pic_free_2.xml", [](std::string& t) { strip(2, 5).set(t, "14"); },
         "pic_free_2.xml: reel 2 position 5: pic 14 outside 0..13"},
        {"negative pay", "sengoku/payout_3.xml", [](std::string& t) { pay(4, 3).set(t, "-1"); },
         "payout_3.xml: pic 4 kindof 3: coin -1 outside"},
        {"truncated", "sengoku/pic_high_3.xml", [](std::string& t) { t.resize(t.size() / 3); },
         "pic_high_3.xml: xml:fail:"},
        {"free-game pay missing", "nangoku/payout_2.xml", [](std::string& t) { pay(9, 4).set(t, "0"); },
         "payout_2.xml: pic 9 kindof 4: pay 0, free games needs a pay"},
        {"zone pay missing", "kanzashi/payout_1.xml", [](std::string& t) { pay(10, 5).set(t, "0"); },
         "payout_1.xml: pic 10 kindof 5: pay 0"},
        {"bonus pay missing", "kanzashi/payout_1.xml", [](std::string& t) { pay(11, 3).set(t, "0"); },
         "payout_1.xml: pic 11 kindof 3: pay 0, the bonus game"},
        {"free-game symbol on two reels", "sengoku/pic_free_3.xml",
         [](std::string& t) {
             // Clears symbol 9 from reels 3 to 5 over positions 0 to 63, so that it is left on the
             // first two reels only, the 2 in the expected line.
             for (int k = 3; k <= 5; ++k)
                 for (int p = 0; p < 64; ++p)
                     if (strip(k, p).get(t) == "9") strip(k, p).set(t, "1");
         },
         "pic_free_3.xml: symbol 9 stands on 2 reels"},
        {"bonus symbol missing on reel 3", "kanzashi/pic_high_1.xml",
         [](std::string& t) {
             // Every 11 on the reel has to go, since a single one left would still count as a
             // bonus symbol there.
             for (int p = 0; p < 64; ++p)
                 if (strip(3, p).get(t) == "11") strip(3, p).set(t, "2");
         },
         "pic_high_1.xml: reel 3: no bonus symbol 11"},
        {"forced stops miss a free-game reel", "kanzashi/pic_nomal_1.xml",
         [](std::string& t) { strip(1, 21).set(t, "1"); }, "pic_nomal_1.xml: the forced stops show symbol 9 on 2 reels"},
        {"forced stops in the zone show three zone reels", "nangoku/pic_high_2.xml",
         [](std::string& t) {
             // One cell on each of reels 1, 3 and 4 becomes 10, which gives the 3 reels of the
             // expected line.
             strip(1, 23).set(t, "10");
             strip(3, 39).set(t, "10");
             strip(4, 5).set(t, "10");
         },
         "pic_high_2.xml: the forced stops also show symbol 10 on 3 reels"},
        {"reel back starts on its symbol", "nangoku/pic_nomal_2.xml", [](std::string& t) { strip(2, 24).set(t, "9"); },
         "pic_nomal_2.xml: reel 2: position 24: reel-back row 1 first stop already shows symbol 9"},
        {"reel back ends without its symbol", "sengoku/pic_high_3.xml", [](std::string& t) { strip(3, 22).set(t, "1"); },
         "pic_high_3.xml: reel 3: position 19: reel-back row 3 final stop does not show symbol 10"},
        {"bonus symbol on reel 1", "sengoku/pic_nomal_3.xml", [](std::string& t) { strip(1, 8).set(t, "11"); },
         "pic_nomal_3.xml: reel 1: position 8: bonus symbol 11 outside reels 2, 3 and 4"},
        {"restart decoy shows a trigger symbol", "sengoku/pic_nomal_3.xml", [](std::string& t) { strip(2, 0).set(t, "10"); },
         "pic_nomal_3.xml: reel 2: position 0: restart row 5 decoy shows symbol 10"},
        {"largest total too big", "sengoku/payout_3.xml", [](std::string& t) { pay(8, 5).set(t, "100000000"); },
         "payout_3.xml: largest spin total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTree(dir_);  // a fresh copy for each case
        SetUp();
        edit(c.file, c.change);
        const std::vector<std::string> lines = checkDataFolder(dir_);
        bool found = false;
        for (const std::string& l : lines) found = found || l.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << "expected a line with \"" << c.expected << "\", got " << lines.size() << " lines"
                           << (lines.empty() ? "" : ", first: " + lines[0]);
        // A broken constraint must not set off complaints about files that were left alone.
        for (const std::string& l : lines) EXPECT_NE(l.find(c.file), std::string::npos) << "other file named: " << l;
    }
}

TEST_F(SlotmathCheck, ExitCodeTellsWhetherAllHold) {
    const std::string tool = std::string(SLOT_TEST_BINARY_DIR) + "/slotmath";
    auto run = [&](const std::string& args) {
        // std::system returns a wait status, not the exit code, so it has to be decoded; -1 marks
        // a run that did not exit normally and matches none of the expected codes.
        const int status = std::system((tool + " " + args + " > /dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("check"), 0);
    // The untouched copy passes first, so the 1 after the edit can only come from the edit.
    EXPECT_EQ(run("check " + dir_), 0);
    edit("kanzashi/pic_nomal_1.xml", [](std::string& t) { strip(1, 0).set(t, "0"); });
    EXPECT_EQ(run("check " + dir_), 1);
    EXPECT_EQ(run("nothing"), 2);
}

// A data file that is not a regular file is named and refused, never read:
// a FIFO would hang the check and a link to /dev/zero would fill memory.
TEST_F(SlotmathCheck, ADataFileThatIsNotARegularFileIsRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;  // replaces the file at this path
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    const std::string file = "nangoku/pic_free_2.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeTree(dir_);
        SetUp();
        const std::string path = dir_ + "/" + file;
        // The name must be free: mkfifo, create_symlink and create_directory all fail where a
        // regular file stands.
        fs::remove(path);
        // An ASSERT inside a lambda leaves only the lambda, so the rest of the case still runs if
        // mkfifo fails.
        c.make(path);
        const std::vector<std::string> lines = checkDataFolder(dir_);
        bool named = false;
        for (const std::string& l : lines) named = named || l.find(file + ": is not a regular file") != std::string::npos;
        EXPECT_TRUE(named) << lines.size() << " lines" << (lines.empty() ? "" : ", first: " + lines[0]);
        MachineMath m;
        std::string error;
        // The loader has to refuse the same file by itself, with the same wording as the folder
        // check.
        EXPECT_FALSE(loadMachineMath(dir_, 2, m, error));
        EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    }
}

TEST(SlotmathReport, ASheetThatCannotBeWrittenFailsTheRun) {
    const std::string tool = std::string(SLOT_TEST_BINARY_DIR) + "/slotmath report --machine 1 --spins 0";
    const std::string err = std::string(SLOT_TEST_BINARY_DIR) + "/slotmath_report_err.txt";
    struct Case {
        const char* out;  // where standard output goes
        // Writes to /dev/full fail for lack of space, ">&-" starts the tool with standard output
        // closed, and /dev/null takes everything, as the case that must succeed.
        int code;
    } cases[] = {{"> /dev/full", 1}, {">&-", 1}, {"> /dev/null", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        // Standard error goes to its own file, so the message can be read even when standard
        // output is unusable; each run overwrites the last one's text.
        const int status = std::system((tool + " " + c.out + " 2> " + err).c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        std::ifstream in(err);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.code != 0) {
            EXPECT_NE(text.find("the report cannot be written"), std::string::npos) << text;
        }
    }
    std::remove(err.c_str());
}

}  // namespace
