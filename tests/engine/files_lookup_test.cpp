// File look-up through the search paths, whole-file reads and the save folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Checks how file names are resolved and read, and where saves go, using real files in a temporary
// tree and real environment variables. The first fixture fills the tree with copies of one name in
// several folders, points the shared FileUtils at it and restores the old settings afterwards. The
// second saves and restores the two variables that decide the save folder. Both change state that
// belongs to the whole process, so each restores it in TearDown.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        root = makeTempDir("files");
        ASSERT_FALSE(root.empty());
        for (const char* f : {"a.txt", "ld/a.txt", "hd/a.txt", "ld/only_ld.txt", "hd/sub/b.txt", "root_only.txt"}) {
            // Each file's content is its own path, so reading it tells which of the equally named
            // copies was chosen.
            put(f, std::string("content of ") + f);
        }
        fs::create_directories(root + "/ld/folder.png");  // a folder never counts as a file
        // Saved before being changed: FileUtils is one shared object, and other tests in the same
        // program would otherwise inherit a root that no longer exists.
        saved_root = files.getAssetRoot();
        saved_paths = files.getSearchPaths();
        files.setAssetRoot(root);
    }
    void TearDown() override {
        files.setAssetRoot(saved_root);
        files.setSearchPaths(saved_paths);
        removeTree(root);
    }
    void put(const std::string& rel, const std::string& bytes) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
    }

    eng::FileUtils& files = eng::FileUtils::instance();
    std::string root;
    std::string saved_root;
    std::vector<std::string> saved_paths;
};

TEST_F(FilesTest, SearchPathsInOrderThenTheRoot) {
    struct Case {
        std::vector<std::string> paths;
        std::string name;
        std::string expected;  // relative to the root; empty = not found
    };
    // The first folder holding the name wins, and the root is tried after the listed ones. The row
    // with "ld/" also shows that a trailing slash adds no second slash to the result. Missing
    // files, folders and an empty name all give an empty path.
    const std::vector<Case> cases = {
        {{"hd", "ld"}, "a.txt", "hd/a.txt"},
        {{"ld", "hd"}, "a.txt", "ld/a.txt"},
        {{"ld/"}, "a.txt", "ld/a.txt"},
        {{"hd", "ld"}, "only_ld.txt", "ld/only_ld.txt"},
        {{}, "a.txt", "a.txt"},
        {{"ld"}, "root_only.txt", "root_only.txt"},
        {{"hd"}, "sub/b.txt", "hd/sub/b.txt"},
        {{"ld"}, "ld/only_ld.txt", "ld/only_ld.txt"},  // a name with its folder resolves through the root
        {{"nowhere", "ld"}, "a.txt", "ld/a.txt"},
        {{"ld", "hd"}, "missing.txt", ""},
        {{"ld"}, "folder.png", ""},
        {{"ld"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " with " + std::to_string(c.paths.size()) + " search paths");
        files.setSearchPaths(c.paths);
        EXPECT_EQ(files.getSearchPaths(), c.paths) << "the root is implicit, never listed";
        const std::string got = files.fullPathForFilename(c.name);
        EXPECT_EQ(got, c.expected.empty() ? std::string() : root + "/" + c.expected);
        // Both queries have to agree: a name exists exactly when it resolves to a path.
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty());
    }
}

// A name starting with a slash skips the search altogether. The root does contain an a.txt, so
// asking for "/a.txt" would find it if the name were joined to the root; the empty result shows
// that it is not.
TEST_F(FilesTest, AbsoluteNamesAreTakenAsTheyStand) {
    files.setSearchPaths({"ld"});
    EXPECT_EQ(files.fullPathForFilename(root + "/hd/a.txt"), root + "/hd/a.txt");
    EXPECT_EQ(files.fullPathForFilename(root + "/hd/missing.txt"), "");
    // Not re-rooted under the asset root or a search path.
    EXPECT_EQ(files.fullPathForFilename("/a.txt"), "");
    // An absolute search folder is used as it stands.
    files.setSearchPaths({root + "/hd"});
    EXPECT_EQ(files.fullPathForFilename("sub/b.txt"), root + "/hd/sub/b.txt");
}

TEST_F(FilesTest, WholeFileReads) {
    // The length of 10 is given because the data contains zero bytes. A reader that treated it as
    // text would stop at the first one and fail the comparison.
    std::string binary("\x89PNG\0\r\n\x1a\0\xff", 10);
    put("ld/bin.dat", binary);
    put("empty.txt", "");
    files.setSearchPaths({"ld"});

    const auto data = files.getDataFromFile("bin.dat");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), binary);
    EXPECT_EQ(files.getStringFromFile("bin.dat"), binary);
    EXPECT_EQ(files.getStringFromFile("a.txt"), "content of ld/a.txt");

    const auto empty = files.getStringFromFile("empty.txt");
    // An empty optional means the file could not be read, an empty string that it had no content.
    // Callers have to keep the two apart.
    ASSERT_TRUE(empty.has_value()) << "an empty file is still a file";
    EXPECT_TRUE(empty->empty());

    EXPECT_FALSE(files.getDataFromFile("missing.dat").has_value());
    EXPECT_FALSE(files.getStringFromFile("folder.png").has_value());
}

TEST_F(FilesTest, OnlyRegularFilesWithinTheLimitAreRead) {
    files.setSearchPaths({"ld"});
    // Each would hang the reader or fill the memory; a link to a good file is fine.
    ASSERT_EQ(mkfifo((root + "/ld/fifo.xml").c_str(), 0600), 0);
    // The link itself looks harmless, but its target is a device that yields bytes without end.
    // The check therefore has to look at what the link leads to, which also lets the link to a
    // good file through.
    fs::create_symlink("/dev/zero", root + "/ld/zero.xml");
    {
        std::ofstream big(root + "/ld/big.xml", std::ios::binary);
        // Seeking to the limit and writing one byte gives a file of limit + 1 bytes without
        // storing that much on most file systems. The enclosing block closes the stream, so the
        // size is final before the file is examined.
        big.seekp(static_cast<std::streamoff>(eng::kMaxAssetFileBytes));
        big.put('x');  // one byte over, the rest a hole
    }
    put("ld/good.xml", "<ok/>");
    fs::create_symlink(root + "/ld/good.xml", root + "/ld/link.xml");
    eng::clearRecordedLog();
    struct Case {
        const char* name;
        const char* why;  // empty: read
    } cases[] = {{"fifo.xml", "is not a regular file"},
                 {"zero.xml", "is not a regular file"},
                 {"big.xml", "is larger than the 64 MiB"},
                 {"link.xml", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = files.getStringFromFile(c.name);
        if (*c.why == '\0') {
            EXPECT_EQ(text, "<ok/>");
            continue;
        }
        EXPECT_FALSE(text.has_value());
        // The same rule covers the existence query, so a caller that asks first does not go on to
        // open a pipe or a device.
        EXPECT_FALSE(files.isFileExist(c.name));
        bool logged = false;
        for (const std::string& line : eng::recordedLog()) {
            // The name directly followed by the reason has to stand in one line, which ties each
            // message to its own file.
            logged = logged || (line.find(std::string(c.name) + " " + c.why) != std::string::npos);
        }
        EXPECT_TRUE(logged) << "no line saying why " << c.name << " is not read";
    }
}

TEST_F(FilesTest, WritablePathIsCreated) {
    const std::string saved = files.getWritablePath();
    const std::string dir = root + "/save/deep/er";
    // Setting the path creates all the missing folders, three levels here, so a caller can write a
    // file straight away.
    files.setWritablePath(dir);
    EXPECT_EQ(files.getWritablePath(), dir);
    EXPECT_TRUE(fs::is_directory(dir));

    eng::clearRecordedLog();
    // A regular file stands where a folder would be needed, so creation has to fail. That is
    // reported in a single log line naming the path, and the call returns normally.
    const std::string blocked = root + "/a.txt/save";
    files.setWritablePath(blocked);
    EXPECT_FALSE(fs::exists(blocked));
    ASSERT_EQ(eng::recordedLog().size(), 1u);
    EXPECT_NE(eng::recordedLog()[0].find(blocked), std::string::npos) << eng::recordedLog()[0];
    files.setWritablePath(saved);
}

class SaveDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: TearDown restores by position, entry 0 for the XDG variable and entry
        // 1 for HOME.
        for (const char* v : {"XDG_DATA_HOME", "HOME"}) {
            const char* s = std::getenv(v);
            // Copied into a string because later setenv calls may invalidate the pointer from
            // getenv. An unset variable is kept as an empty optional, so it is unset again later
            // and not turned into an empty value.
            saved.push_back(s ? std::optional<std::string>(s) : std::nullopt);
        }
    }
    void TearDown() override {
        set("XDG_DATA_HOME", saved[0]);
        set("HOME", saved[1]);
    }
    static void set(const char* var, const std::optional<std::string>& v) {
        if (v) {
            setenv(var, v->c_str(), 1);
        } else {
            unsetenv(var);
        }
    }
    std::vector<std::optional<std::string>> saved;
};

TEST_F(SaveDirTest, FollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // An absolute XDG folder is used directly; a relative, empty or unset one falls back to
    // .local/share under HOME. Trailing slashes in either variable must not double in the result.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/slots"},
        {"/data/xdg/", "/home/p", "/data/xdg/slots"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/slots"},  // XDG says: ignore relative
        {"", "/home/p", "/home/p/.local/share/slots"},
        {std::nullopt, "/home/p", "/home/p/.local/share/slots"},
        {std::nullopt, "/home/p/", "/home/p/.local/share/slots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.xdg.value_or("<unset>") + " HOME=" + c.home.value_or("<unset>"));
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(eng::defaultSaveDir("slots"), c.expected);
    }
}

// With both variables gone the base folder depends on the machine, so the test checks what must
// hold anywhere: the path is absolute and contains the usual subfolder. A relative result would
// put saves wherever the program was started.
TEST_F(SaveDirTest, WithoutHomeStillGivesAnAbsoluteFolder) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    const std::string dir = eng::defaultSaveDir("slots");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/') << dir;
    EXPECT_NE(dir.find("/.local/share/slots"), std::string::npos) << dir;
}

}  // namespace
