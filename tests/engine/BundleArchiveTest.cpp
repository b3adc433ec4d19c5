// The archive reader against archives libzip writes in every way a bundle file may come: stored and deflated
// entries, empty and large ones, a comment, and the zip64 form of archives with more than 65,535 entries.
#include "engine/bundle/BundleArchive.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace lumbera;

namespace {

struct File {
    std::string name;
    std::string bytes;
    bool deflate = true;
};

class BundleArchiveTest : public ::testing::Test {
protected:
    // Writes the files with libzip (the buffers must live until the archive is closed) and returns its path.
    std::string Write(const std::vector<File>& files, const std::string& comment = {}) {
        const std::string path = (dir.Path() / "archive").string();
        int code = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(zip, nullptr);
        for (const File& f : files) {
            zip_source_t* source = zip_source_buffer(zip, f.bytes.data(), f.bytes.size(), 0);
            zip_int64_t index = zip_file_add(zip, f.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0) << f.name;
            zip_set_file_compression(zip, zip_uint64_t(index), f.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        if (!comment.empty()) zip_set_archive_comment(zip, comment.data(), zip_uint16_t(comment.size()));
        EXPECT_EQ(zip_close(zip), 0);
        return path;
    }

    static std::string Random(size_t size) {
        std::mt19937 random(7);
        std::string out(size, '\0');
        for (char& c : out) c = char(random());
        return out;
    }

    test::TempDir dir;
};

TEST_F(BundleArchiveTest, ReadsEveryEntryInAnyOrder) {
    std::vector<File> files = {
        {"stored.txt", "kept as it is", false},
        {"deflated.txt", std::string(5000, 'a') + "tail"},
        {"empty.txt", ""},
        {"folder/deep/name with spaces ✓.json", "{}"},
        {"large.bin", Random(300 << 10), false}, // larger than the read window
        {"large-deflated.bin", Random(200 << 10)},
    };
    for (int i = 0; i < 200; ++i)
        files.push_back({"small/" + std::to_string(i), std::string(size_t(i), char('0' + i % 10))});
    // A comment that holds an end-record signature must not be taken for the end record.
    const std::string path = Write(files, std::string("PK\x05\x06") + std::string(40, 'z'));
    std::string error;
    auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;

    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) std::reverse(order.begin(), order.end());
        if (pass == 2) std::shuffle(order.begin(), order.end(), std::mt19937(3));
        for (size_t i : order) {
            std::string bytes;
            ASSERT_TRUE(archive->Read(files[i].name, bytes, error)) << files[i].name << ": " << error;
            EXPECT_EQ(bytes, files[i].bytes) << files[i].name;
        }
    }
    EXPECT_TRUE(archive->Has("stored.txt"));
    EXPECT_FALSE(archive->Has("Stored.txt")); // entry names are exact
    std::string bytes = "left over";
    EXPECT_FALSE(archive->Read("absent.txt", bytes, error));
    EXPECT_EQ(error, "no file 'absent.txt' in the archive");
}

TEST_F(BundleArchiveTest, ReadsTheZip64FormOfLargeArchives) {
    std::vector<File> files;
    for (int i = 0; i < 65600; ++i) files.push_back({std::to_string(i), std::to_string(i * 7), false});
    const std::string path = Write(files);
    std::string error;
    auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    for (int i : {0, 65534, 65535, 65599}) {
        std::string bytes;
        ASSERT_TRUE(archive->Read(std::to_string(i), bytes, error)) << error;
        EXPECT_EQ(bytes, std::to_string(i * 7));
    }
}

TEST_F(BundleArchiveTest, AnArchiveWithoutEntriesOpensEmpty) {
    // libzip writes nothing for an empty archive, so the bare end record is written here.
    const std::string path = dir.Write("empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')).string();
    std::string error;
    auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_FALSE(archive->Has("bundle.json"));
}

} // namespace
