/*
 * Drives the hot update screen from its opening to the start of the game, over real HTTP and a
 * real download folder. A test lays out the local files and their list, publishes a version on the
 * loopback server, and then opens the screen. Until pumps network events and frames, Question and
 * Answer play the user, and Finished waits for the new script state that marks the game's start.
 * The results are then read from the disk, the server's request record, the log and the status
 * line. Local files and server faults must be in place before the step that meets them.
 */
#include "UiFixture.h"

#include "base/Md5.h"
#include "base/UpdateList.h"
#include "base/UpdateSignature.h"
#include "core/AppConfig.h"
#include "script/state/ScriptState.h"
#include "support/UpdateServer.h"
#include "ui/UICheckUpdate.h"
#include "ui/UIMessageBox.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

using namespace lumbera;
using lumbera::test::UiFixture;
using lumbera::test::UpdateServer;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

constexpr const char* kQuestion = "下载出错,请确认你的网络环境再尝试下载";
constexpr const char* kList = "Android/md5files.txt";

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Binary mode keeps line ends as they are on disk.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hot update screen against a loopback update server, with the application at version 1.05.
class CheckUpdate : public UiFixture {
protected:
    // The version and the configuration script are in place before Boot. configRuns counts the
    // runs of that script within one script state, so a new state starts without it.
    // SignedCheckUpdate sets its key first and then calls this.
    void SetUp() override {
        engine.GetServices().Get<AppConfig>().appVersion = "1.05";
        Script("Net/HttpConfig.lua", "configRuns = (configRuns or 0) + 1\nUpdateUrl = '" + server.BaseUrl() + "'\n");
        Boot();
    }
    void TearDown() override {
        if (HasFailure())
            for (const LogEntry& e : log.Entries()) std::cerr << "log: " << e.text << "\n";
    }

    fs::path Downloads() const { return data.Path() / "Downloads/StreamingAssets"; }
    void WriteDownloaded(const std::string& relative, const std::string& bytes) {
        data.Write("Downloads/StreamingAssets/" + relative, bytes);
    }
    // A local list of that version naming the files as they are on disk.
    void LocalList(const std::string& version, const std::map<std::string, std::string>& files) {
        // The digests are taken from the bytes just written, so the list agrees with the disk.
        // With no files it holds the version alone: the screen then sees no first run, yet
        // whatever the server lists is new.
        std::map<std::string, std::string> digests;
        for (const auto& [path, bytes] : files) {
            WriteDownloaded(path, bytes);
            digests[path] = Md5Hex(bytes);
        }
        WriteDownloaded("md5files.txt", WriteUpdateList(version, digests));
    }

    // Opens the screen as a package's Main would, and runs its start.
    UICheckUpdate* Open() {
        // The Ref lets later calls ask whether the window still lives. The plain pointer returned
        // is good only while it does.
        screen = Cast<UICheckUpdate>(Windows().CreateUIByName("UICheckUpdate", true));
        EXPECT_NE(screen.Get(), nullptr);
        Frame();
        return screen.Get();
    }

    // Runs HTTP events as they come (and a frame now and then) until done holds; bounded.
    bool Until(const std::function<bool()>& done) {
        // The wait is cut into pieces of at most 50 ms, so frames go on while the network is
        // quiet. A frame runs only if done does not hold yet, because one more could carry the
        // screen past the state the caller waited for. At the deadline done is asked one last
        // time.
        const auto deadline = MainThreadQueue::Clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (MainThreadQueue::Clock::now() > deadline) return done();
            engine.Queue().WaitUntil(std::min(deadline, MainThreadQueue::Clock::now() + std::chrono::milliseconds(50)));
            engine.DeliverQueuedEvents();
            if (!done()) Frame();
        }
        return true;
    }

    // The open question, if any.
    UIMessageBox* Box() {
        // An answered box can still be in the opening list while it is marked for destruction.
        // Skipping it keeps Question from returning the old question right after Answer.
        for (const auto& open : Windows().m_UIOpening)
            if (auto* box = Cast<UIMessageBox>(open.window.Get()); box && !box->m_destroy) return box;
        return nullptr;
    }
    std::string Question() {
        // The wait also ends when the screen closes, so a test expecting a question does not sit
        // out the whole limit. The text returned without a box carries the status line, which then
        // shows up in the failed comparison.
        EXPECT_TRUE(Until([&] { return Box() != nullptr || !screen.Alive(); })) << Status();
        UIMessageBox* box = Box();
        return box ? box->Context->GetText() : "(no question; status " + Status() + ")";
    }
    void Answer(bool sure) {
        // A failed ASSERT here leaves Answer, not the test that called it.
        UIMessageBox* box = Box();
        ASSERT_NE(box, nullptr) << Status();
        if (sure)
            box->SureButton->Press();
        else
            box->CancelButton->Press();
    }
    std::string Status() { return screen.Alive() ? screen->StatusText() : "(closed)"; }
    // Until the game has been started and the screen closed.
    bool Finished() {
        // The generation is taken on entry, so call this before running the frames that may start
        // the game; a restart that has already happened would go unnoticed until the time limit.
        // State() is checked because there may be no script state at that moment.
        const uint64_t before = State()->Generation();
        return Until([&] { return !screen.Alive() && State() && State()->Generation() != before; });
    }

    UpdateServer server;
    Ref<UICheckUpdate> screen;
};

TEST_F(CheckUpdate, FirstRunWipesTheFolderShowsItsLineForOneFrameAndFetchesEveryFileAfterOneConfirm) {
    // There is no md5files.txt beside this file, and that makes it a first run: whatever the
    // folder holds is wiped.
    WriteDownloaded("stale/old.bundle", "old");
    const std::string list =
        server.Publish("1.05", {{"a.txt", "alpha"}, {"ui/sub/b.bundle", "beta"}, {"LICENSE", "l"}});
    // Open runs one frame, which shows the unpacking line and sends no request. The list is asked
    // for in the next frame.
    UICheckUpdate* s = Open();
    EXPECT_EQ(s->StatusText(), "首次加载需要解压资源(解压资源不消耗流量)");
    EXPECT_FALSE(fs::exists(Downloads() / "stale"));
    EXPECT_TRUE(server.Requests().empty());
    Frame();
    EXPECT_EQ(s->StatusText(), "下载更新文件列表");
    EXPECT_EQ(Question(), "当前有3个文件需要更新,点击确定开始更新\n(取消将退出游戏)");
    Answer(true);
    ASSERT_TRUE(Finished()) << Status();
    EXPECT_EQ(Read(Downloads() / "a.txt"), "alpha");
    EXPECT_EQ(Read(Downloads() / "ui/sub/b.bundle"), "beta");
    EXPECT_EQ(Read(Downloads() / "LICENSE"), "l");
    EXPECT_EQ(Read(Downloads() / "md5files.txt"), list);
    EXPECT_FALSE(fs::exists(Downloads() / "tmp.zip"));
    EXPECT_FALSE(fs::exists(Downloads() / "a.txt.part"));
    // Files are fetched one after the other in byte order of their paths, so the capital L of
    // LICENSE comes before a. The archive's name has .zip in place of the extension, or appended
    // where there is none.
    EXPECT_THAT(server.Requests(),
                testing::ElementsAre(kList, "Android/StreamingAssets/LICENSE.zip", "Android/StreamingAssets/a.zip",
                                     "Android/StreamingAssets/ui/sub/b.zip"));
    EXPECT_TRUE(log.Contains(server.BaseUrl() + "Android/"));
    EXPECT_TRUE(log.Contains((Downloads() / "ui/sub/b.bundle").string()));
    EXPECT_TRUE(log.Contains(package.Path().string() + "/StreamingAssets/Res.zip"));
    EXPECT_EQ(Global("configRuns"), std::nullopt); // the game runs in a new script state
}

struct VersionCase {
    std::string local;
    bool wiped;
};
// GoogleTest picks this up for the parameter's type and prints the version in its messages.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << "local list " << c.local; }

class CheckUpdateVersions : public CheckUpdate, public testing::WithParamInterface<VersionCase> {};

TEST_P(CheckUpdateVersions, AnOlderZeroOrMissingLocalListIsWipedANewerOrEqualOneIsUsed) {
    LocalList(GetParam().local, {{"a.txt", "alpha"}});
    // The server offers the very file that is on disk, so a question can come only from the wipe.
    // Versions compare as hundredths: 1.04 is 104, below the application's 105, and is wiped,
    // while 1.06 is 106 and is kept. The text abc is treated like a missing version.
    server.Publish("1.05", {{"a.txt", "alpha"}});
    Open();
    if (GetParam().wiped) {
        EXPECT_FALSE(fs::exists(Downloads() / "a.txt"));
        EXPECT_THAT(Question(), HasSubstr("当前有1个文件需要更新"));
    } else {
        EXPECT_TRUE(Finished()) << Status(); // the digest is the same: nothing to ask
        EXPECT_EQ(Read(Downloads() / "a.txt"), "alpha");
        EXPECT_TRUE(
            log.Contains("DownFile_Ver:" + std::to_string(VersionHundredths(GetParam().local)) + " APP_Ver:105"));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, CheckUpdateVersions,
                         testing::Values(VersionCase{"1.04", true}, VersionCase{"1.05", false},
                                         VersionCase{"1.06", false}, VersionCase{"0", true}, VersionCase{"abc", true}));

// A list write cut off between removing the old list and moving the new one in leaves the new one beside;
// one cut off while it was being written lacks its last line end.
class CheckUpdateStagedList : public CheckUpdate, public testing::WithParamInterface<bool> {};

TEST_P(CheckUpdateStagedList, AWholeStagedListIsTakenBackAndACutOffOneIsNot) {
    const bool whole = GetParam();
    LocalList("1.05", {{"a.txt", "alpha"}});
    const std::string list = Read(Downloads() / "md5files.txt");
    fs::remove(Downloads() / "md5files.txt");
    // The cut removes the last character alone. The version and the digest are still complete, so
    // the missing line end is the one sign that the write was not finished.
    WriteDownloaded("md5files.txt.part", whole ? list : list.substr(0, list.size() - 1));
    server.Publish("1.05", {{"a.txt", "alpha"}});
    Open();
    if (whole) {
        EXPECT_TRUE(Finished()) << Status();
        EXPECT_EQ(Read(Downloads() / "md5files.txt"), list);
        EXPECT_EQ(Read(Downloads() / "a.txt"), "alpha");
    } else {
        EXPECT_FALSE(fs::exists(Downloads() / "a.txt")); // no list: a first run
        EXPECT_THAT(Question(), HasSubstr("1个文件"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cut, CheckUpdateStagedList, testing::Bool());

TEST_F(CheckUpdate, AServerListOlderThanTheApplicationStartsTheGameWithoutAQuestion) {
    // The local list names no files, so a.txt would count as new if the lists were compared. The
    // older server version has to end the matter first. A question would make Finished run into
    // its time limit, as nobody answers it.
    LocalList("1.05", {});
    server.Publish("1.04", {{"a.txt", "alpha"}});
    Open();
    ASSERT_TRUE(Finished());
    EXPECT_THAT(server.Requests(), testing::ElementsAre(kList));
}

TEST_F(CheckUpdate, CrlfListsOddLinesAndUnchangedEntries) {
    LocalList("1.05", {{"same.txt", "same"}, {"changed.txt", "old"}});
    server.Publish("1.05", {{"same.txt", "same"}, {"changed.txt", "new"}, {"new.txt", "n"}});
    // This replaces the list that Publish wrote but keeps its archives. It has CRLF line ends, two
    // spaces before one name, a repeated entry, a name with a space, a path that leaves the folder
    // and an empty line. Two files remain to fetch: changed.txt and new.txt, the latter counted
    // once.
    std::string list = "1.05\r\n" + Md5Hex("same") + " same.txt\r\n" + Md5Hex("new") + " changed.txt\r\n" +
                       Md5Hex("n") + "  new.txt\r\n" + Md5Hex("n") + " new.txt\r\n" + Md5Hex("x") +
                       " with space.txt\r\n" + Md5Hex("x") + " ../outside.txt\r\n\r\n";
    server.Put(kList, list);
    Open();
    EXPECT_THAT(Question(), HasSubstr("当前有2个文件需要更新"));
    Answer(true);
    ASSERT_TRUE(Finished()) << Status();
    EXPECT_EQ(Read(Downloads() / "changed.txt"), "new");
    EXPECT_EQ(Read(Downloads() / "new.txt"), "n");
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/same.zip"), 0);
    EXPECT_FALSE(fs::exists(data.Path() / "Downloads/outside.txt"));
    EXPECT_TRUE(log.Contains("'../outside.txt' skipped"));
    // The stored list is written anew from the accepted entries, so the odd lines and the CRLF
    // ends of the server's text do not reach the disk.
    EXPECT_EQ(Read(Downloads() / "md5files.txt"),
              WriteUpdateList(
                  "1.05", {{"same.txt", Md5Hex("same")}, {"changed.txt", Md5Hex("new")}, {"new.txt", Md5Hex("n")}}));
}

// A failing file: the question comes with the status line, the old file stays, the list keeps the old digest;
// a retry after the server is mended fetches the same file and then the rest of the queue.
struct FileFault {
    // The name also becomes the test's name through the generator below, so it must keep to
    // letters and digits. breakIt runs after Publish, since it spoils what Publish has put there.
    std::string name;
    std::function<void(UpdateServer&)> breakIt;
    std::string status; // a part of the status line
};
void PrintTo(const FileFault& f, std::ostream* os) { *os << f.name; }

class CheckUpdateFileFaults : public CheckUpdate, public testing::WithParamInterface<FileFault> {};

TEST_P(CheckUpdateFileFaults, AskToRetryKeepTheOldFileAndTheQueue) {
    const std::map<std::string, std::string> local{{"a.txt", "old a"}, {"b.txt", "old b"}};
    LocalList("1.05", local);
    const std::string oldList = Read(Downloads() / "md5files.txt");
    const std::map<std::string, std::string> files{{"a.txt", "new a"}, {"b.txt", "new b"}};
    const std::string list = server.Publish("1.05", files);
    GetParam().breakIt(server);
    Open();
    EXPECT_THAT(Question(), HasSubstr("2个文件"));
    Answer(true);
    // The failure of a.txt stops the queue before b.txt is asked for. The list must keep the old
    // digest as long as the old file is there; with the new one the next start would take a.txt
    // for up to date.
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_THAT(Status(), HasSubstr(GetParam().status));
    EXPECT_EQ(Read(Downloads() / "a.txt"), "old a");
    EXPECT_FALSE(fs::exists(Downloads() / "a.txt.part"));
    EXPECT_EQ(Read(Downloads() / "md5files.txt"), oldList);
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/b.zip"), 0);
    server.Publish("1.05", files); // mended
    Answer(true);
    ASSERT_TRUE(Finished()) << Status();
    // Two requests for a.zip, the failed one and the retry, show that the retry takes up the same
    // file again.
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/a.zip"), 2);
    EXPECT_EQ(Read(Downloads() / "a.txt"), "new a");
    EXPECT_EQ(Read(Downloads() / "b.txt"), "new b");
    EXPECT_EQ(Read(Downloads() / "md5files.txt"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckUpdateFileFaults,
    testing::Values(FileFault{"Status500",
                              [](UpdateServer& s) { s.Put("Android/StreamingAssets/a.zip", "broken", 500); },
                              "下载错误:Internal Server Error (Code:500)"},
                    FileFault{"DroppedMidBody",
                              [](UpdateServer& s) {
                                  s.SetFault("Android/StreamingAssets/a.zip", UpdateServer::Fault::DropMidBody);
                              },
                              "(Code:"},
                    FileFault{"TruncatedZip",
                              [](UpdateServer& s) {
                                  const std::string zip = test::ZipBytes({{"a.txt", "new a"}});
                                  // A zip ends with a record of 22 bytes when it has no comment,
                                  // so cutting 30 bytes removes it and part of the directory
                                  // before it.
                                  s.Put("Android/StreamingAssets/a.zip", zip.substr(0, zip.size() - 30));
                              },
                              "Cannot unpack archive"},
                    FileFault{"NotAZip", [](UpdateServer& s) { s.Put("Android/StreamingAssets/a.zip", "plain text"); },
                              "Cannot unpack archive"},
                    FileFault{"WrongDigest",
                              [](UpdateServer& s) {
                                  // The transfer and the archive are both sound here, so the
                                  // digest of the unpacked file is the one thing that can refuse
                                  // it. The status line still names the file being fetched.
                                  s.PutZip("a.txt", {{"a.txt", "tampered"}});
                              },
                              "下载文件: a.txt"},
                    FileFault{"FileMissingFromArchive",
                              [](UpdateServer& s) {
                                  s.PutZip("a.txt", {{"other.txt", "x"}});
                              },
                              "下载文件: a.txt"}),
    [](const testing::TestParamInfo<FileFault>& info) { return info.param.name; });

TEST_F(CheckUpdate, ProgressFollowsTheAnnouncedLengthOrRisesWithoutReachingTheEndWithoutOne) {
    LocalList("1.05", {});
    std::string noise(64 * 1024, '\0');
    // Varied bytes keep the archive from shrinking to almost nothing, so there is a body to
    // measure. The fixed formula gives the same bytes in each run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        server.Publish("1.05", {{"a.bin", noise}});
        server.PutZip("a.bin", {{"a.bin", noise + "tampered"}}); // fails the digest: the bar stays as the body left it
        // A chunked response carries no total length, so the bar can only be estimated and has to
        // stay below 1.
        if (!announced) server.SetFault("Android/StreamingAssets/a.zip", UpdateServer::Fault::Chunked);
        // The first pass opens the screen and waits for the update question. The second finds the
        // screen still open with the retry question of the first, and the same Answer below starts
        // the download again.
        if (!screen.Alive()) {
            Open();
            Question();
        }
        Answer(true);
        EXPECT_EQ(Question(), kQuestion);
        if (announced) {
            EXPECT_EQ(screen->Progress(), 1.0f);
        } else {
            EXPECT_GT(screen->Progress(), 0.0f);
            EXPECT_LT(screen->Progress(), 1.0f);
        }
    }
}

TEST_F(CheckUpdate, ZipSlipEntriesAreNotWrittenOutsideTheFolder) {
    LocalList("1.05", {});
    server.Publish("1.05", {{"a.txt", "alpha"}});
    // From Downloads/StreamingAssets the second entry would land two levels up, directly in the
    // data folder, and that is where the test looks for it. The entry is logged and left out, and
    // the listed file is still installed.
    server.PutZip("a.txt", {{"a.txt", "alpha"}, {"../../escaped.txt", "evil"}});
    Open();
    Question();
    Answer(true);
    ASSERT_TRUE(Finished()) << Status();
    EXPECT_EQ(Read(Downloads() / "a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(data.Path() / "escaped.txt"));
    EXPECT_TRUE(log.Contains("解压错误: "));
}

TEST_F(CheckUpdate, CancellingAQuestionQuitsTheApplication) {
    LocalList("1.05", {});
    server.Publish("1.05", {{"a.txt", "alpha"}});
    Open();
    Question();
    Answer(false);
    // The quit request is there as soon as the button is pressed; no frame runs in between.
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/a.zip"), 0);
}

TEST_F(CheckUpdate, NoServerListStartsTheGame) {
    LocalList("1.05", {{"a.txt", "alpha"}});
    // Nothing was published, so the server has no list to give. That starts the game with the
    // files as they are, while the 503 in the next test leads to a question.
    Open();
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(log.Contains("Server not have md5info..."));
    EXPECT_EQ(Read(Downloads() / "a.txt"), "alpha");
}

TEST_F(CheckUpdate, AFailedListRequestAsksAndARetryReadsTheConfigurationAgain) {
    LocalList("1.05", {});
    server.Put(kList, "down", 503);
    Open();
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_EQ(Status(), "下载错误:Service Unavailable (Code:503)");
    // Read this before the answer: the start of the game replaces the script state and the counter
    // with it.
    EXPECT_EQ(Global("configRuns"), "1");
    server.Publish("1.05", {});
    Answer(true);
    ASSERT_TRUE(Finished()) << Status();
    EXPECT_EQ(server.RequestsOf(kList), 2);
}

TEST_F(CheckUpdate, AnUnreachableServerIsASocketErrorWithItsCode) {
    LocalList("1.05", {});
    // The configuration script is replaced after Boot and still takes effect, because the screen
    // runs it when it needs the address. Nothing listens on port 1 here, and 111 is the Linux
    // number for a refused connection.
    Script("Net/HttpConfig.lua", "UpdateUrl = 'http://127.0.0.1:1/'");
    Open();
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_THAT(Status(), testing::StartsWith("下载错误:"));
    EXPECT_THAT(Status(), HasSubstr("(Code:111)"));
}

TEST_F(CheckUpdate, AMissingUpdateUrlSaysSoAndAsks) {
    LocalList("1.05", {});
    // Lua would turn a number into text on request, so the type itself has to be checked. The
    // script is mended below, and the retry finds the new address without the screen being opened
    // again.
    Script("Net/HttpConfig.lua", "UpdateUrl = 42");
    Open();
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_THAT(Status(), HasSubstr("UpdateUrl is not text"));
    EXPECT_TRUE(server.Requests().empty());
    Script("Net/HttpConfig.lua", "UpdateUrl = '" + server.BaseUrl() + "'");
    server.Publish("1.05", {});
    Answer(true);
    EXPECT_TRUE(Finished());
}

TEST_F(CheckUpdate, ATransferThatStallsPastTheTimeOutAsks) {
    CurlHttpClientOptions options;
    options.stallTimeout = std::chrono::seconds(1);
    // The client hands its events to the engine's queue, so they reach the screen when Until
    // delivers them. The time-out of one second stays well within the 20 s that Until allows.
    CurlHttpClient quick([this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); },
                         options);
    engine.GetServices().http.Wire(quick);
    LocalList("1.05", {});
    server.Publish("1.05", {{"a.txt", "a fairly long file so that half of its archive is some bytes"}});
    server.SetFault("Android/StreamingAssets/a.zip", UpdateServer::Fault::Stall);
    Open();
    Question();
    Answer(true);
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_FALSE(Status().empty());
    // A rejected digest would leave the line that names the file. Its absence shows that the
    // status comes from the transfer.
    EXPECT_THAT(Status(), testing::Not(HasSubstr("下载文件")));
    // quick ends with this test body, so the service must point to the fixture's client again
    // before that.
    engine.GetServices().http.Wire(http);
}

TEST_F(CheckUpdate, ClosingTheScreenMidDownloadAbortsTheTransfer) {
    LocalList("1.05", {});
    server.Publish("1.05", {{"a.txt", "alpha"}});
    server.SetFault("Android/StreamingAssets/a.zip", UpdateServer::Fault::Stall);
    Open();
    Question();
    Answer(true);
    // Waiting for the request makes sure the transfer is under way when the screen closes. Release
    // then lets the stalled server go on, and nothing it sends may reach the folder.
    ASSERT_TRUE(server.WaitForRequests("Android/StreamingAssets/a.zip", 1, std::chrono::seconds(20)));
    Windows().CloseAll(true);
    Frames(2);
    EXPECT_FALSE(screen.Alive());
    server.Release();
    Frames(2); // nothing of the aborted transfer arrives
    EXPECT_FALSE(fs::exists(Downloads() / "a.txt"));
}

TEST_F(CheckUpdate, AFullDiskIsAFileErrorWithTheSystemsReason) {
    LocalList("1.05", {});
    fs::create_directories(Downloads() / "full");
    const std::string full = (Downloads() / "full").string();
    // The small file system covers the subfolder alone, and tmp.zip lies outside it. The 300 KiB
    // file can therefore be downloaded and runs out of space only when it is unpacked into 64 KiB.
    // Mounting needs privileges, so the test is skipped where they are lacking.
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    // The destructor unmounts on every way out of the test body, before the fixture and its data
    // folder are torn down.
    struct Unmount {
        std::string at;
        ~Unmount() { umount(at.c_str()); }
    } unmount{full};
    std::string noise(300 * 1024, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    server.Publish("1.05", {{"full/big.bin", noise}});
    Open();
    Question();
    Answer(true);
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_THAT(Status(), HasSubstr("No space left on device"));
    EXPECT_FALSE(fs::exists(Downloads() / "full/big.bin"));
    EXPECT_FALSE(fs::exists(Downloads() / "full/big.bin.part"));
}

TEST_F(CheckUpdate, AWriteErrorOnTheDownloadIsAFileErrorWithTheSystemsReason) {
    // Without a tmpfs to fill: the download file stands for a device whose every write fails for lack of space.
    LocalList("1.05", {});
    // Writes to /dev/full fail with the error for a full disk. The link has to come after
    // LocalList, which creates the folder, and it survives the opening because a list of the
    // current version prevents the wipe.
    fs::create_symlink("/dev/full", Downloads() / "tmp.zip");
    server.Publish("1.05", {{"a.txt", std::string(64 * 1024, 'a')}});
    Open();
    Question();
    Answer(true);
    EXPECT_EQ(Question(), kQuestion);
    EXPECT_THAT(Status(), HasSubstr("No space left on device"));
    EXPECT_FALSE(fs::exists(Downloads() / "a.txt"));
}

// With the publisher's key configured, only a list whose signature checks is used.
class SignedCheckUpdate : public CheckUpdate {
protected:
    // The key goes into the configuration before the base SetUp boots the application. The local
    // list and a.txt give the tests something that a refused update must leave alone.
    void SetUp() override {
        std::string error;
        auto pair = MakeSigningKeyPair(error);
        ASSERT_TRUE(pair) << error;
        keys = *pair;
        engine.GetServices().Get<AppConfig>().updatePublicKey = keys.publicKey;
        CheckUpdate::SetUp();
        LocalList("1.05", {{"a.txt", "alpha"}});
    }
    std::string Sign(const std::string& list) {
        std::string error;
        // On failure the test is marked as failed and goes on with an empty signature.
        auto sig = SignUpdateList(keys.privateKeyPem, list, error);
        EXPECT_TRUE(sig) << error;
        return sig.value_or("");
    }
    SigningKeyPair keys;
};

TEST_F(SignedCheckUpdate, AForgedOrUnsignedListIsRefusedAndNothingIsTouched) {
    const std::string signedList = server.Publish("1.05", {{"a.txt", "alpha"}});
    // The second Publish leaves the forged list on the server, while the signature used below
    // belongs to the first. It is a genuine signature by the right key, but over other bytes.
    const std::string forged = server.Publish("1.05", {{"a.txt", "evil"}});
    for (const bool withSignature : {true, false}) {
        SCOPED_TRACE(withSignature);
        if (withSignature)
            server.Put("Android/md5files.txt.sig", Sign(signedList)); // of another list
        else
            server.Remove("Android/md5files.txt.sig");
        // The first pass opens the screen; the second answers the question it left, so the retry
        // meets a list without a signature.
        if (!screen.Alive())
            Open();
        else
            Answer(true);
        EXPECT_EQ(Question(), kQuestion);
        EXPECT_EQ(Status(), "更新列表签名无效");
        EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/a.zip"), 0);
        EXPECT_EQ(Read(Downloads() / "a.txt"), "alpha");
    }
    EXPECT_EQ(Read(Downloads() / "md5files.txt"), WriteUpdateList("1.05", {{"a.txt", Md5Hex("alpha")}}));
}

TEST_F(SignedCheckUpdate, AValidlySignedListIsUsedAndOnlyItsCheckedFilesAreUnpacked) {
    const std::string list = server.Publish("1.05", {{"a.txt", "new"}});
    server.Put("Android/md5files.txt.sig", Sign(list));
    // The archive holds two files that the signed list does not name. One of them is a list of its
    // own, which must not take the place of the signed one; the last check compares the stored
    // list with the server's.
    server.PutZip("a.txt", {{"a.txt", "new"}, {"md5files.txt", "1.05\n"}, {"extra.lua", "unchecked"}});
    Open();
    EXPECT_THAT(Question(), HasSubstr("1个文件"));
    Answer(true);
    ASSERT_TRUE(Finished()) << Status();
    EXPECT_EQ(Read(Downloads() / "a.txt"), "new");
    EXPECT_FALSE(fs::exists(Downloads() / "extra.lua"));
    EXPECT_EQ(Read(Downloads() / "md5files.txt"), list);
}

TEST_F(CheckUpdate, ScriptsReadTheApplicationVersion) {
    Lua("v = GameUtils.GetAppVersion()");
    EXPECT_EQ(Global("v"), "1.05");
}

} // namespace
