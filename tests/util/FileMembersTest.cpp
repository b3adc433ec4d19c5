// Plain file members: text and bytes round trips, what each does with a missing path, which ones raise.
#include "support/CoreFixture.h"
#include "util/GameUtils.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace lumbera::test {
namespace {

namespace fs = std::filesystem;

// Put and Read go straight to the disk with standard streams, past GameUtils, so an error shared
// by its saving and loading cannot hide itself. Both use binary mode, which keeps each byte as it
// is.
class FileMembers : public CoreFixture {
protected:
    std::string PathOf(const std::string& name) { return (data.Path() / name).string(); }
    void Put(const std::string& name, const std::string& bytes) {
        // Lets a name hold subdirectories, as in "a/b/f.txt".
        fs::create_directories((data.Path() / name).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next line runs. Opening it also empties a file of the same name.
        std::ofstream(data.Path() / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(data.Path() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(FileMembers, TextRoundTripsAndDropsTheByteOrderMark) {
    const std::string text = "鱼 fish\n\0end";
    GameUtils::SaveFileText(engine, PathOf("t.txt"), text);
    EXPECT_EQ(GameUtils::LoadFileText(PathOf("t.txt")), text);
    EXPECT_EQ(Read("t.txt"), text); // no byte order mark written

    Put("bom.txt", "\xEF\xBB\xBFhi");
    EXPECT_EQ(GameUtils::LoadFileText(PathOf("bom.txt")), "hi");
    // 0xFF never occurs in valid UTF-8. Loading replaces it with EF BF BD, the replacement
    // character U+FFFD, and keeps the text on either side. The literal is split because a
    // following b would be read as another hex digit of the escape.
    Put("bad.txt", "a\xFF"
                   "b");
    EXPECT_EQ(GameUtils::LoadFileText(PathOf("bad.txt")), "a\xEF\xBF\xBD"
                                                          "b");
    // The length is given because the bytes include a NUL. Loading as bytes changes nothing: the
    // mark and the invalid byte both stay.
    Put("raw.bin", std::string("\xEF\xBB\xBF\0\xFF", 5));
    EXPECT_EQ(GameUtils::LoadFileBytes(PathOf("raw.bin")), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 0, 0xFF}));
}

// Absent text (nullopt) means do nothing, while an empty string is real content and leaves a file
// of 0 bytes.
TEST_F(FileMembers, AbsentTextLeavesTheFileAndEmptyTextTruncatesIt) {
    Put("keep.txt", "old");
    GameUtils::SaveFileText(engine, PathOf("keep.txt"), std::nullopt);
    EXPECT_EQ(Read("keep.txt"), "old");
    GameUtils::SaveFileText(engine, PathOf("keep.txt"), std::string());
    EXPECT_EQ(fs::file_size(data.Path() / "keep.txt"), 0u);
    // Saving does not create parent directories. The failure goes to the log and nothing is
    // raised, unlike the raising members in the table below.
    GameUtils::SaveFileText(engine, PathOf("no/dir/x.txt"), std::string("x"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot save file '" + PathOf("no/dir/x.txt") + "'"));
    EXPECT_FALSE(fs::exists(data.Path() / "no"));
}

// What every reading or changing member does with a path that is missing, a directory, or holds a NUL.
TEST_F(FileMembers, FailureTable) {
    fs::create_directories(data.Path() / "dir");
    // The two-character length keeps the NUL, so this path is "x", a NUL and "y". Code that
    // stopped at the NUL would act on plain "x" instead.
    const std::string missing = PathOf("missing.txt"), dir = PathOf("dir"), nul = PathOf("x") + std::string("\0y", 2);
    enum Outcome { Nothing, Raises };
    struct Case {
        const char* what;
        std::function<void()> call;
        Outcome outcome;
        std::string message; // the start of the raised message
    };
    // The calls capture the paths by reference and run only in the loop below, so these strings
    // must live until then. Rows that return a value check it inside the call. A NUL path shows
    // how members differ: FileExists just says false, while FileDelete raises.
    const std::vector<Case> cases = {
        {"LoadFileText missing", [&] { EXPECT_EQ(GameUtils::LoadFileText(missing), std::nullopt); }, Nothing, ""},
        {"LoadFileBytes missing", [&] { EXPECT_EQ(GameUtils::LoadFileBytes(missing), std::nullopt); }, Nothing, ""},
        {"LoadFileBytes in missing dir", [&] { EXPECT_EQ(GameUtils::LoadFileBytes(PathOf("nodir/f")), std::nullopt); },
         Nothing, ""},
        {"LoadFileText dir", [&] { GameUtils::LoadFileText(dir); }, Raises,
         "Cannot load file '" + dir + "': Is a directory"},
        {"LoadFileBytes nul", [&] { GameUtils::LoadFileBytes(nul); }, Raises, "Cannot load file"},
        {"FileExists missing", [&] { EXPECT_FALSE(GameUtils::FileExists(missing)); }, Nothing, ""},
        {"FileExists dir", [&] { EXPECT_FALSE(GameUtils::FileExists(dir)); }, Nothing, ""},
        {"FileExists nul", [&] { EXPECT_FALSE(GameUtils::FileExists(nul)); }, Nothing, ""},
        {"FileDelete missing", [&] { GameUtils::FileDelete(missing); }, Nothing, ""},
        {"FileDelete dir", [&] { GameUtils::FileDelete(dir); }, Nothing, ""},
        {"FileDelete nul", [&] { GameUtils::FileDelete(nul); }, Raises, "Cannot delete file"},
        {"DeleteDirectory missing", [&] { GameUtils::DeleteDirectory(missing); }, Nothing, ""},
        {"CreateDirectory over a file", [&] { GameUtils::CreateDirectory(PathOf("file/sub")); }, Raises,
         "Cannot create directory '" + PathOf("file/sub") + "'"},
        {"MD5file missing", [&] { GameUtils::MD5file(missing); }, Raises,
         "md5file() fail, error:Cannot read file '" + missing + "': No such file or directory"},
        {"MD5file dir", [&] { GameUtils::MD5file(dir); }, Raises, "md5file() fail, error:Cannot read file"},
    };
    // The CreateDirectory row needs a plain file where it wants a parent directory, so this has to
    // exist before the loop.
    Put("file", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.outcome == Nothing) {
            EXPECT_NO_THROW(c.call());
        } else {
            try {
                c.call();
                // Reached only when the call returned normally. An exception of another type than
                // FileError is not caught here and fails the test as well.
                ADD_FAILURE() << "did not raise";
            } catch (const FileError& e) {
                // Only as many characters as the row gives are compared, so a row can leave out
                // the system's reason at the end.
                EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
            }
        }
    }
    // FileDelete was given this directory in the loop and must have left it alone.
    EXPECT_TRUE(fs::is_directory(data.Path() / "dir"));
    // These failures are told by return value or exception, never also by a log line.
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(FileMembers, ExistsDeletesAndDirectories) {
    Put("a/b/f.txt", "x");
    EXPECT_TRUE(GameUtils::FileExists(PathOf("a/b/f.txt")));
    GameUtils::FileDelete(PathOf("a/b/f.txt"));
    EXPECT_FALSE(GameUtils::FileExists(PathOf("a/b/f.txt")));

    GameUtils::CreateDirectory(PathOf("p/q/r"));
    // Creating a directory that exists is no error, so callers need not check first.
    GameUtils::CreateDirectory(PathOf("p/q/r")); // already there
    EXPECT_TRUE(fs::is_directory(data.Path() / "p/q/r"));

    // A link inside the directory goes with it; what it points at stays.
    Put("outside/keep.txt", "keep");
    // A recursive delete that followed this link would empty the outside directory.
    fs::create_directory_symlink(data.Path() / "outside", data.Path() / "p/q/link");
    Put("p/q/r/f.txt", "x");
    GameUtils::DeleteDirectory(PathOf("p"));
    EXPECT_FALSE(fs::exists(data.Path() / "p"));
    EXPECT_EQ(Read("outside/keep.txt"), "keep");
}

// Covers no bytes, a few bytes and 100000 bytes; the last spans 1562 full 64-byte MD5 blocks and a
// partial one, so a file must be hashed right across many blocks. Each Put replaces the content of
// the same file.
TEST_F(FileMembers, Md5IsLowercaseHexOfTheBytes) {
    const struct {
        std::string bytes, md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string(100000, 'a'), "1af6d6f2f682f76f80e606aeaaee1680"},
    };
    for (const auto& c : cases) {
        Put("m.bin", c.bytes);
        EXPECT_EQ(GameUtils::MD5file(PathOf("m.bin")), c.md5) << c.bytes.size();
    }
}

} // namespace
} // namespace lumbera::test
