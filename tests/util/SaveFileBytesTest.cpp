// Byte saves: written whole, absent bytes leave the file alone, failures logged and swallowed.
#include "support/CoreFixture.h"
#include "util/GameUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbera::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Saves bytes through GameUtils::SaveFileBytes into real files under the fixture's data directory,
// reads them back and inspects the log. The log is the channel for failures, as these calls return
// normally even when nothing could be written. Entries pile up across calls, so a test that
// expects a given number clears the log first or makes no failing call.
class SaveFileBytes : public CoreFixture {
protected:
    std::string PathOf(const std::string& name) { return (data.Path() / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened also reads as "", so callers that care about existence
        // check it separately.
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SaveFileBytes, WritesCreatesAndTruncates) {
    const std::string path = PathOf("f.bin");
    GameUtils::SaveFileBytes(engine, path, Bytes{'l', 'o', 'n', 'g', 0, 'e', 'r'});
    // The length is explicit because a plain literal would stop at the NUL, giving "long" instead
    // of 4 + 1 + 2 = 7 bytes.
    EXPECT_EQ(Read(path), std::string("long\0er", 7));
    GameUtils::SaveFileBytes(engine, path, Bytes{'a', 'b'});
    EXPECT_EQ(Read(path), "ab");
    // An empty vector is still present bytes: it cuts the file to zero length, unlike nullopt.
    GameUtils::SaveFileBytes(engine, path, Bytes{});
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(SaveFileBytes, AbsentBytesLeaveAnExistingFileAndMakeNoNewOne) {
    const std::string path = PathOf("keep.bin");
    GameUtils::SaveFileBytes(engine, path, Bytes{'x'});
    GameUtils::SaveFileBytes(engine, path, std::nullopt);
    EXPECT_EQ(Read(path), "x");
    GameUtils::SaveFileBytes(engine, PathOf("none.bin"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.bin")));
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(SaveFileBytes, FailuresAreLoggedWithTheReasonAndSwallowed) {
    std::filesystem::create_directories(data.Path() / "dir");
    struct Case {
        std::string path, reason;
    };
    // The last path is "f.bin", a NUL and ".txt". A C call would end it at "f.bin", so the check
    // after the loop proves no such file appeared.
    std::vector<Case> cases = {
        {PathOf("missing/f.bin"), "No such file or directory"},
        {PathOf("dir"), "Is a directory"},
        {"", "No such file or directory"},
        {PathOf("f.bin") + std::string("\0.txt", 5), "the path holds a NUL character"},
    };
    // A read-only directory refuses only where permissions are enforced (not for root).
    if (geteuid() != 0) {
        std::filesystem::create_directories(data.Path() / "ro");
        chmod((data.Path() / "ro").c_str(), 0500);
        cases.push_back({PathOf("ro/f.bin"), "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        GameUtils::SaveFileBytes(engine, c.path, Bytes{'x'});
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[0].text, "Cannot save file '" + c.path + "': " + c.reason);
    }
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "missing"));
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "f.bin"));
    // Under root "ro" was never made; the chmod then fails and its result is ignored.
    chmod((data.Path() / "ro").c_str(), 0700);
}

// A full device: the bytes do not all fit, and that is said rather than passed off as saved.
TEST_F(SaveFileBytes, AFullDeviceIsLogged) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Parentheses make 65536 copies of 'x'; braces would make a two-element list.
    GameUtils::SaveFileBytes(engine, "/dev/full", Bytes(64 * 1024, 'x'));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Cannot save file '/dev/full': No space left on device"));
}

} // namespace
} // namespace lumbera::test
