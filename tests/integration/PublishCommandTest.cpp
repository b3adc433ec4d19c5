#include "base/FileRead.h"
#include "base/Md5.h"
#include "base/UpdateSignature.h"
#include "integration/RunOutput.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <map>

using namespace lumbera;
using namespace lumbera::test;

namespace {

namespace fs = std::filesystem;

// The entries of a zip archive: name -> bytes.
std::map<std::string, std::string> ZipEntries(const fs::path& path) {
    std::map<std::string, std::string> out;
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!zip) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, bytes.data(), bytes.size());
            zip_fclose(f);
        }
        out[st.name] = bytes;
    }
    zip_discard(zip);
    return out;
}

// Runs `lumbera publish` (and `pack`, `keygen`) on folders made by the test.
class PublishCommand : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("Common/Strings.txt", "hello");
        content.Write("UI/Login/Data.bytes", std::string("\0\1\2", 3));
        content.Write("UI/Login/bundle.deps", "Common\n");
        scripts.Write("Main.lua", "print('main')\n");
        scripts.Write("Net/HttpConfig.lua", "UpdateUrl = 'http://127.0.0.1:8765/'\n");
        scripts.Write("LICENSE", "no dot in this name\n");
        scripts.Write(".hidden.lua", "skipped\n");
        scripts.Write(".git/config", "skipped\n");
    }
    ProcessResult Publish(const fs::path& outDir, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"publish",   content.Path().string(), outDir.string(), "--version", "1.05",
                                      "--scripts", scripts.Path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProcess(LumberaExe().string(), args);
    }
    ProcessResult Publish() { return Publish(out.Path()); }
    fs::path Android() const { return out.Path() / "Android"; }

    TempDir content;
    TempDir scripts;
    TempDir out;
};

TEST_F(PublishCommand, WritesTheListAndOneArchivePerFileHoldingItUnderItsOwnName) {
    auto r = Publish();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Published 6 files, ")) << r.out;

    // The packed bundles are what `lumbera pack` makes of the same content.
    TempDir packed;
    ASSERT_EQ(RunProcess(LumberaExe().string(), {"pack", content.Path().string(), packed.Path().string()}).status, 0);
    auto bundles = FilesBelow(packed.Path());
    ASSERT_EQ(bundles.size(), 3u);
    struct Published {
        std::string path, archive, name, bytes;
    };
    const Published expected[] = {
        {"Lua/LICENSE", "Lua/LICENSE.zip", "LICENSE", "no dot in this name\n"},
        {"Lua/Main.lua", "Lua/Main.zip", "Main.lua", "print('main')\n"},
        {"Lua/Net/HttpConfig.lua", "Lua/Net/HttpConfig.zip", "HttpConfig.lua",
         "UpdateUrl = 'http://127.0.0.1:8765/'\n"},
        {"StreamingAssets", "StreamingAssets.zip", "StreamingAssets", bundles["StreamingAssets"]},
        {"common", "common.zip", "common", bundles["common"]},
        {"ui/login", "ui/login.zip", "login", bundles["ui/login"]},
    };
    std::string list = "1.05\n";
    std::map<std::string, std::string> layout;
    for (const Published& p : expected) {
        SCOPED_TRACE(p.path);
        list += Md5Hex(p.bytes) + " " + p.path + "\n";
        const fs::path archive = Android() / "StreamingAssets" / p.archive;
        EXPECT_EQ(ZipEntries(archive), (std::map<std::string, std::string>{{p.name, p.bytes}}));
        layout["Android/StreamingAssets/" + p.archive] = ReadWholeFile(archive).value_or("");
    }
    layout["Android/md5files.txt"] = list;
    // Nothing else: no signature, no staging folder, no hidden scripts.
    EXPECT_EQ(FilesBelow(out.Path()), layout);
}

TEST_F(PublishCommand, SameInputsGiveSameBytes) {
    TempDir second;
    ASSERT_EQ(Publish().status, 0);
    ASSERT_EQ(Publish(second.Path()).status, 0);
    EXPECT_EQ(FilesBelow(out.Path()), FilesBelow(second.Path()));
    ASSERT_EQ(Publish().status, 0); // again over its own earlier output
    EXPECT_EQ(FilesBelow(out.Path()), FilesBelow(second.Path()));
}

TEST_F(PublishCommand, BadInputEndsWithOneLineAndKeepsThePreviousList) {
    ASSERT_EQ(Publish().status, 0);
    const auto before = FilesBelow(out.Path());
    TempDir spaced, clash, key;
    spaced.Write("my file.lua", "x");
    clash.Write("Main.lua", "a");
    clash.Write("Main.txt", "b");
    const std::string notKey = key.Write("key.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    const std::string o = out.Path().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {{"--version", "1.x"}, 2, "lumbera publish: --version: '1.x' is not a version number (such as 1.05)"},
        {{"--version", ""}, 2, "lumbera publish: --version: '' is not a version number (such as 1.05)"},
        {{"--version", "1", "--scripts", (spaced.Path() / "nope").string()},
         2,
         "lumbera publish: --scripts: cannot open scripts folder '" + (spaced.Path() / "nope").string() +
             "': not a folder"},
        {{"--version", "1", "--scripts", spaced.Path().string()},
         1,
         "lumbera publish: Cannot list 'Lua/my file.lua' (from '" + (spaced.Path() / "my file.lua").string() +
             "'): the update list's paths hold no spaces or line breaks; rename it"},
        {{"--version", "1", "--scripts", clash.Path().string()},
         1,
         "lumbera publish: Cannot publish both 'Lua/Main.lua' and 'Lua/Main.txt': both would be served as "
         "'StreamingAssets/Lua/Main.zip'; rename one"},
        {{"--version", "1", "--sign", (key.Path() / "missing").string()},
         2,
         "lumbera publish: --sign: cannot read key file '" + (key.Path() / "missing").string() +
             "': No such file or directory"},
        {{"--version", "1", "--sign", notKey},
         2,
         "lumbera publish: --sign: '" + notKey + "' is not an Ed25519 private key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args{"publish", content.Path().string(), o};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunProcess(LumberaExe().string(), args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(FirstLine(r.err.substr(r.err.rfind("lumbera publish:"))).starts_with(c.line)) << r.err;
        EXPECT_EQ(FilesBelow(out.Path()).at("Android/md5files.txt"), before.at("Android/md5files.txt"));
    }
    // A variant bundle and its base bundle would share one archive name as well.
    TempDir variants;
    variants.Write("UI/Panel/A.txt", "a");
    variants.Write("UI/Panel.hd/A.txt", "b");
    auto clashing = RunProcess(LumberaExe().string(), {"publish", variants.Path().string(), o, "--version", "1"});
    EXPECT_EQ(clashing.status, 1);
    EXPECT_NE(clashing.err.find("lumbera publish: Cannot publish both 'ui/panel' and 'ui/panel.hd': both would be "
                                "served as 'StreamingAssets/ui/panel.zip'; rename one\n"),
              std::string::npos)
        << clashing.err;
    EXPECT_EQ(FilesBelow(out.Path()).at("Android/md5files.txt"), before.at("Android/md5files.txt"));

    auto inside =
        RunProcess(LumberaExe().string(), {"publish", content.Path().string(), (scripts.Path() / "out").string(),
                                           "--version", "1", "--scripts", scripts.Path().string()});
    EXPECT_EQ(inside.status, 2) << inside.err;
    EXPECT_FALSE(fs::exists(scripts.Path() / "out"));
}

TEST_F(PublishCommand, SignedListsVerifyAndAnUnsignedRunRemovesTheStaleSignature) {
    TempDir keys;
    const fs::path key = keys.Path() / "update.key";
    auto made = RunProcess(LumberaExe().string(), {"keygen", key.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    std::string publicKey = ReadWholeFile(key.string() + ".pub").value_or("");
    ASSERT_TRUE(publicKey.ends_with("\n"));
    publicKey.pop_back();

    auto r = Publish(out.Path(), {"--sign", key.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string list = ReadWholeFile(Android() / "md5files.txt").value_or("");
    const std::string signature = ReadWholeFile(Android() / "md5files.txt.sig").value_or("");
    EXPECT_TRUE(VerifyUpdateList(publicKey, list, signature));
    EXPECT_FALSE(VerifyUpdateList(publicKey, list + "0123456789abcdef0123456789abcdef Lua/Evil.lua\n", signature));

    ASSERT_EQ(Publish().status, 0);
    EXPECT_FALSE(fs::exists(Android() / "md5files.txt.sig"));
    EXPECT_EQ(ReadWholeFile(Android() / "md5files.txt").value_or(""), list);
}

TEST(KeygenCommand, WritesAPrivateKeyFileOnlyItsOwnerReadsAndNeverOverwrites) {
    TempDir dir;
    const fs::path key = dir.Path() / "update.key";
    auto r = RunProcess(LumberaExe().string(), {"keygen", key.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string pem = ReadWholeFile(key).value_or("");
    std::string error;
    auto publicKey = PublicKeyOf(pem, error);
    ASSERT_TRUE(publicKey) << error;
    EXPECT_EQ(ReadWholeFile(key.string() + ".pub").value_or(""), *publicKey + "\n");
    EXPECT_NE(r.out.find("\"updatePublicKey\": \"" + *publicKey + "\"\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(r.out.find(pem.substr(30, 20)), std::string::npos);

    auto again = RunProcess(LumberaExe().string(), {"keygen", key.string()});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.err, "lumbera keygen: '" + key.string() +
                             "' exists already; choose another name (nothing was "
                             "overwritten)\n");
    EXPECT_EQ(ReadWholeFile(key).value_or(""), pem);

    // A left-over public key file also stops it, before any private key is written.
    const fs::path other = dir.Path() / "other.key";
    dir.Write("other.key.pub", "old\n");
    EXPECT_EQ(RunProcess(LumberaExe().string(), {"keygen", other.string()}).status, 2);
    EXPECT_FALSE(fs::exists(other));
}

} // namespace
