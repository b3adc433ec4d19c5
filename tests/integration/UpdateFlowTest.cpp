#include "base/FileRead.h"
#include "base/UpdateList.h"
#include "integration/RunOutput.h"
#include "support/BackgroundProcess.h"
#include "support/NginxServer.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"
#include "util/GameUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace lumbera;
using namespace lumbera::test;
using namespace std::chrono_literals;

namespace {

constexpr auto kRunLimit = 60s;
constexpr char kGameStarted[] = "update: game started with release 1.01, window UI/ReleaseWindow open";

struct ClientRun {
    std::optional<int> status; // none: still running at the limit (then killed)
    std::string out, err;
};

// The update example against a release published by `lumbera publish` and served by a real nginx: what the
// client downloads, what it asks the server for, and whether the release's game starts.
class UpdateFlow : public ::testing::Test {
protected:
    void SetUp() override {
        const auto nginx = NginxServer::Find();
        if (!nginx)
            GTEST_SKIP() << "nginx is not installed (Debian package 'nginx', see scripts/install-deps.sh): the "
                            "update flow against a real static server is not run";
        std::filesystem::copy(SourceDir() / "examples/update", package_.Path(),
                              std::filesystem::copy_options::recursive);
        nginx_ = std::make_unique<NginxServer>(*nginx, published_.Path(), work_.Path() / "nginx");
    }

    ProcessResult Lumbera(const std::vector<std::string>& args) { return RunProcess(LumberaExe().string(), args); }

    void Publish(std::vector<std::string> extra = {}) {
        const auto release = SourceDir() / "examples/update/release";
        std::vector<std::string> args = {
            "publish",   (release / "content").string(), published_.Path().string(), "--version", "1.01",
            "--scripts", (release / "scripts").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = Lumbera(args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        list_ = ParseUpdateList(ReadWholeFile(ListFile()).value_or(""));
        ASSERT_FALSE(list_.entries.empty());
    }

    void StartServer() {
        std::string why;
        ASSERT_TRUE(nginx_->Start(why)) << why;
    }

    // Adds "updatePublicKey" to the copied package's configuration.
    void ConfigureKey(const std::string& publicKey) {
        const auto config = package_.Path() / "config.json";
        std::string text = ReadWholeFile(config).value_or("");
        const size_t brace = text.find('{');
        ASSERT_NE(brace, std::string::npos);
        text.insert(brace + 1, "\n  \"updatePublicKey\": \"" + publicKey + "\",");
        std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
    }

    // A key pair made by `lumbera keygen`; returns the private key file, the public key text in `publicKey`.
    std::string MakeKey(const std::string& name, std::string& publicKey) {
        const std::string key = (work_.Path() / name).string();
        const auto r = Lumbera({"keygen", key});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        publicKey = ReadWholeFile(key + ".pub").value_or("");
        while (!publicKey.empty() && (publicKey.back() == '\n' || publicKey.back() == '\r')) publicKey.pop_back();
        return key;
    }

    // One client run, every question answered with its sure button; `extra` goes to `lumbera run`.
    ClientRun RunClient(std::vector<std::string> extra = {}) {
        const auto logs = work_.Path() / ("run-" + std::to_string(++runs_));
        std::filesystem::create_directories(logs);
        std::vector<std::string> args = {"run", package_.Path().string(), "--data-dir", data_.Path().string(),
                                         "--confirm-questions"};
        args.insert(args.end(), extra.begin(), extra.end());
        BackgroundProcess client(LumberaExe().string(), args, logs, {"LUMBERA_UPDATE_URL=" + nginx_->Url()});
        ClientRun run;
        run.status = client.Wait(kRunLimit);
        run.out = client.Out();
        run.err = client.Err();
        return run;
    }

    std::filesystem::path ListFile() const { return published_.Path() / "Android" / std::string(kUpdateListName); }
    std::string DataPath() const { return data_.Path().string() + "/Downloads/StreamingAssets/"; }

    // The log lines naming the local target of a downloaded file.
    size_t TargetLines(const std::string& log) const { return CountOf(log, "] " + DataPath()); }
    size_t ZipRequests() const { return CountOf(nginx_->AccessLog(), "GET /Android/StreamingAssets/"); }

    // Every listed file is in the download folder with the listed digest.
    void ExpectAllDownloaded() const {
        for (const UpdateListEntry& e : list_.entries) {
            const std::string file = DataPath() + e.path;
            ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
            EXPECT_EQ(GameUtils::MD5file(file), e.digest) << file;
        }
    }

    void ExpectNothingDownloaded() const {
        for (const UpdateListEntry& e : list_.entries)
            EXPECT_FALSE(std::filesystem::exists(DataPath() + e.path)) << e.path;
    }

    TempDir package_, published_, data_, work_;
    std::unique_ptr<NginxServer> nginx_;
    UpdateList list_;
    int runs_ = 0;
};

// The first run into a fresh data folder downloads every listed file (the release's bundles and its scripts,
// which the package does not have) and the release's game starts; the second finds everything up to date,
// asks the server for nothing but the list, and starts the game again.
TEST_F(UpdateFlow, FirstRunDownloadsEverythingSecondRunNothing) {
    Publish();
    StartServer();

    const ClientRun first = RunClient();
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find(kGameStarted), std::string::npos) << first.out << first.err;
    EXPECT_EQ(TargetLines(first.err), list_.entries.size()) << first.err;
    EXPECT_EQ(ZipRequests(), list_.entries.size()) << nginx_->AccessLog();
    ExpectAllDownloaded();
    const UpdateList local = ParseUpdateList(ReadWholeFile(DataPath() + std::string(kUpdateListName)).value_or(""));
    EXPECT_EQ(local.entries.size(), list_.entries.size());

    const ClientRun second = RunClient();
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_NE(second.out.find(kGameStarted), std::string::npos) << second.out << second.err;
    EXPECT_NE(second.err.find("DownFile_Ver:100 APP_Ver:100"), std::string::npos) << second.err;
    EXPECT_EQ(TargetLines(second.err), 0u) << second.err;
    EXPECT_EQ(ZipRequests(), list_.entries.size()) << nginx_->AccessLog();
    EXPECT_EQ(CountOf(nginx_->AccessLog(), "GET /Android/md5files.txt HTTP/1.1 200"), 2u) << nginx_->AccessLog();
    ExpectAllDownloaded();
}

// A release signed with `lumbera keygen` + `lumbera publish --sign` goes through a client that holds the
// public key.
TEST_F(UpdateFlow, SignedReleaseGoesThrough) {
    std::string publicKey;
    const std::string key = MakeKey("release.key", publicKey);
    ASSERT_FALSE(publicKey.empty());
    Publish({"--sign", key});
    ConfigureKey(publicKey);
    StartServer();

    const ClientRun run = RunClient();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(kGameStarted), std::string::npos) << run.out << run.err;
    EXPECT_EQ(TargetLines(run.err), list_.entries.size()) << run.err;
    EXPECT_EQ(CountOf(nginx_->AccessLog(), "GET /Android/md5files.txt.sig HTTP/1.1 200"), 1u) << nginx_->AccessLog();
    ExpectAllDownloaded();
}

// A list the client cannot trust is refused however often the player retries: the game does not start and
// nothing is downloaded. The run is ended by its frame limit, since every retry question is answered.
TEST_F(UpdateFlow, UntrustedListIsRefused) {
    std::string publicKey, otherKey;
    const std::string key = MakeKey("release.key", publicKey);
    const std::string other = MakeKey("other.key", otherKey);
    Publish({"--sign", key});
    ConfigureKey(publicKey);
    StartServer();
    const auto signature = published_.Path() / "Android" / std::string(kUpdateSignatureName);
    const std::string listText = ReadWholeFile(ListFile()).value_or("");
    const std::string signatureText = ReadWholeFile(signature).value_or("");

    struct Case {
        std::string name;
        std::function<void()> tamper;
    };
    const Case cases[] = {
        {"a digest changed after signing",
         [&] {
             std::string text = listText;
             const size_t digest = text.find('\n') + 1;
             text[digest] = text[digest] == '0' ? '1' : '0';
             std::ofstream(ListFile(), std::ios::binary | std::ios::trunc) << text;
         }},
        {"a file added after signing",
         [&] {
             std::ofstream(ListFile(), std::ios::binary | std::ios::app) << std::string(32, 'a') << " Lua/x.lua\n";
         }},
        {"the signature missing", [&] { std::filesystem::remove(signature); }},
        {"signed with another key",
         [&] {
             Publish({"--sign", other});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(ListFile(), std::ios::binary | std::ios::trunc) << listText;
        std::ofstream(signature, std::ios::binary | std::ios::trunc) << signatureText;
        c.tamper();
        const size_t sigRequests = CountOf(nginx_->AccessLog(), "GET /Android/md5files.txt.sig");

        const ClientRun run = RunClient({"--frames", "60"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.out.find("update: game started"), std::string::npos) << run.out << run.err;
        EXPECT_NE(run.err.find("Update list of '" + nginx_->Url() + "Android/' refused"), std::string::npos) << run.err;
        EXPECT_GT(CountOf(nginx_->AccessLog(), "GET /Android/md5files.txt.sig"), sigRequests) << nginx_->AccessLog();
        EXPECT_EQ(TargetLines(run.err), 0u) << run.err;
        EXPECT_EQ(ZipRequests(), 0u) << nginx_->AccessLog();
        ExpectNothingDownloaded();
    }
}

} // namespace
