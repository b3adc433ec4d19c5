// Unpacking zip archives made here with libzip: entries land under the output directory, unsafe ones are
// logged and skipped, a broken archive raises.
#include "support/CoreFixture.h"
#include "util/GameUtils.h"

#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lumbera::test {
namespace {

namespace fs = std::filesystem;

// Builds zip archives in memory, unpacks them through the path, bytes and stream calls of
// GameUtils, and compares the resulting files and the log. MakeZip turns a list of members into
// the archive's bytes, which a test hands over as they are, cut short or written to a file. Two
// kinds of failure are kept apart: a refused entry costs one logged error and the rest is still
// unpacked, while an unreadable archive or file throws and logs nothing.
struct Member {
    std::string name, bytes;
    // With link set, bytes holds the path the link points to; with directory set, bytes is not
    // used.
    bool directory = false, link = false;
};

// The archive's bytes, entries in the given order.
std::string MakeZip(const std::vector<Member>& members) {
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    // The archive takes over one reference and zip_close drops it. This extra one keeps the buffer
    // alive to be read afterwards, and zip_source_free at the end releases it.
    zip_source_keep(buffer);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    for (const Member& m : members) {
        zip_int64_t i = -1;
        if (m.directory) {
            i = zip_dir_add(z, m.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The source points into m.bytes without copying, and the data is read only in
            // zip_close. The loop must therefore go by reference, and members must outlive the
            // close.
            zip_source_t* s = zip_source_buffer(z, m.bytes.data(), m.bytes.size(), 0);
            i = zip_file_add(z, m.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        EXPECT_GE(i, 0) << m.name;
        // Unix file modes sit in the upper 16 bits of the external attributes, hence the shift;
        // S_IFLNK marks the entry as a link.
        if (m.link) zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    EXPECT_EQ(zip_close(z), 0);
    zip_source_open(buffer);
    // The position at the end gives the size; the source must go back to the start before it is
    // read.
    zip_source_seek(buffer, 0, SEEK_END);
    std::string out(static_cast<size_t>(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class Unzip : public CoreFixture {
protected:
    fs::path Out() { return data.Path() / "out"; }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(Unzip, EveryWayInUnpacksTheSameTree) {
    // There is no entry for "sub/deep/", so unpacking b.bin has to make that directory itself.
    const std::string zip = MakeZip({{"a.txt", "A"},
                                     {"sub/", "", true},
                                     {"sub/deep/b.bin", std::string("B\0b", 3)},
                                     {"鱼.txt", "fish"},
                                     {"big.bin", std::string(5000, 'z')}});
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is unpacked.
    std::ofstream(data.Path() / "in.zip", std::ios::binary) << zip;
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> ways = {
        {"path",
         [&](const std::string& out) { GameUtils::UnzipFileByPath(engine, (data.Path() / "in.zip").string(), out); }},
        {"bytes", [&](const std::string& out) { GameUtils::UnzipFileByBytes(engine, Bytes(zip), out); }},
        {"stream",
         [&](const std::string& out) {
             std::istringstream in(zip);
             GameUtils::UnzipOneFile(engine, &in, out);
         }},
    };
    for (const auto& [what, unzip] : ways) {
        SCOPED_TRACE(what);
        // Each way gets its own directory, of which neither level exists yet, so one way's files
        // cannot pass for another's.
        const fs::path out = data.Path() / what / "made";
        unzip(out.string());
        EXPECT_EQ(Read(out / "a.txt"), "A");
        EXPECT_EQ(Read(out / "sub/deep/b.bin"), std::string("B\0b", 3));
        EXPECT_EQ(Read(out / "鱼.txt"), "fish");
        EXPECT_EQ(Read(out / "big.bin"), std::string(5000, 'z'));
    }
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(Unzip, ExistingFilesAreTruncatedAndExistingDirectoriesLeftQuietly) {
    fs::create_directories(Out() / "sub");
    std::ofstream(Out() / "sub/keep.txt") << "keep";
    // The old content is longer than "new", so a missing truncation would leave a tail behind.
    std::ofstream(Out() / "a.txt") << "a much longer old content";
    GameUtils::UnzipFileByBytes(engine, Bytes(MakeZip({{"sub/", "", true}, {"a.txt", "new"}})), Out().string());
    EXPECT_EQ(Read(Out() / "a.txt"), "new");
    EXPECT_EQ(Read(Out() / "sub/keep.txt"), "keep");
    EXPECT_EQ(log.Entries().size(), 0u);
}

// Each unsafe entry is logged and skipped; the good entry after it is still written.
TEST_F(Unzip, EntriesThatWouldLeaveTheDirectoryAreSkipped) {
    fs::create_directories(data.Path() / "elsewhere");
    // "sub/../../escaped.txt" goes one level down and two up, which lands beside the output
    // directory. The "..\\" row shows that a backslash also counts as a separator.
    const struct {
        Member bad;
        std::string why;
    } cases[] = {
        {{"../escaped.txt", "x"}, "its name leads outside the directory"},
        {{"sub/../../escaped.txt", "x"}, "its name leads outside the directory"},
        {{"/tmp/lumbera-escaped.txt", "x"}, "its name leads outside the directory"},
        {{"..\\escaped.txt", "x"}, "its name leads outside the directory"},
        {{"link", "../elsewhere", false, true}, "it is a symbolic link"},
        {{"planted/escaped.txt", "x"}, "it passes through the symbolic link"},
        {{"planted", "x"}, "it passes through the symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad.name);
        // A fresh directory for each case keeps an earlier good.txt from satisfying the check. The
        // planted link is removed itself, not what it points to.
        fs::remove_all(Out());
        fs::create_directories(Out());
        fs::create_directory_symlink(data.Path() / "elsewhere", Out() / "planted");
        log.Clear();
        GameUtils::UnzipFileByBytes(engine, Bytes(MakeZip({c.bad, {"good.txt", "good"}})), Out().string());
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        // rfind with position 0 matches only at the start, so the message may go on after the
        // reason.
        EXPECT_EQ(log.Entries()[0].text.rfind(
                      "解压错误: cannot unpack entry '" + c.bad.name + "' into '" + Out().string() + "': " + c.why, 0),
                  0u)
            << log.Entries()[0].text;
        EXPECT_EQ(Read(Out() / "good.txt"), "good");
        EXPECT_TRUE(fs::is_empty(data.Path() / "elsewhere"));
        EXPECT_FALSE(fs::exists(data.Path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/lumbera-escaped.txt"));
        // The link must survive as a link, not be replaced by a file of the same name.
        EXPECT_TRUE(fs::is_symlink(Out() / "planted"));
    }
}

TEST_F(Unzip, BrokenArchivesRaiseAndEmptyTargetsDoNothing) {
    const std::string zip = MakeZip({{"a.txt", std::string(3000, 'a')}});
    // A zip archive keeps its central directory at the end, so the first half alone cannot be
    // opened.
    for (const std::string& broken : {std::string("not a zip at all"), zip.substr(0, zip.size() / 2), std::string()}) {
        SCOPED_TRACE(broken.size());
        EXPECT_THROW(GameUtils::UnzipFileByBytes(engine, Bytes(broken), Out().string()), ArchiveError);
    }
    // A file that cannot be read is a FileError, distinct from the ArchiveError for bad contents.
    EXPECT_THROW(GameUtils::UnzipFileByPath(engine, (data.Path() / "none.zip").string(), Out().string()), FileError);
    // Nothing is done for an empty output path or an absent stream, not even a check of the archive.
    EXPECT_NO_THROW(GameUtils::UnzipFileByBytes(engine, Bytes("junk"), ""));
    EXPECT_NO_THROW(GameUtils::UnzipOneFile(engine, nullptr, Out().string()));
    EXPECT_EQ(log.Entries().size(), 0u);
}

} // namespace
} // namespace lumbera::test
