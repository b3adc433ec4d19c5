/*
 * Runs the real client against a local update server, kills it while one download hangs, then
 * starts it again on the same data folder to see that the update carries on from the files already
 * done. The game's printed line and exit status 0 show that the second run got past the update
 * screen. One server object serves both runs, so the request counts at the end cover the two
 * together.
 */
#include "base/Md5.h"
#include "base/UpdateList.h"
#include "support/BackgroundProcess.h"
#include "support/TestPaths.h"
#include "support/UpdateServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace lumbera;
using namespace lumbera::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact; a missing file reads as an empty string, so a comparison with
// it fails.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A package whose Main opens the update screen and whose game prints a line and ends the client.
void WritePackage(const TempDir& package, const std::string& updateUrl) {
    package.Write("config.json", R"({ "appVersion": "1.05" })");
    package.Write("StreamingAssets/.keep", "");
    package.Write("Resources/Lua/Main.lua",
                  R"(function Main() WindowMgr.Instance:CreateUIByName("UICheckUpdate", true) end)");
    package.Write("Resources/Lua/Net/HttpConfig.lua", "UpdateUrl = '" + updateUrl + "'\n");
    package.Write("Resources/Lua/Global/LGameMgr.lua", R"(
local t = {}
function t.Start() print("game started"); os.exit(0) end
return t
)");
}

TEST(HotUpdateRun, AClientKilledMidDownloadKeepsTheOldFileAndFinishesTheUpdateWhenStartedAgain) {
    UpdateServer server;
    TempDir package, data, out1, out2;
    WritePackage(package, server.BaseUrl());
    const fs::path downloads = data.Path() / "Downloads/StreamingAssets";
    data.Write("Downloads/StreamingAssets/a.txt", "old a");
    data.Write("Downloads/StreamingAssets/sub/b.bin", "old b");
    // Both sides carry version 1.05, so only the list's entries differ: two files get new hashes
    // and c.txt is not listed yet, which makes three to fetch.
    data.Write("Downloads/StreamingAssets/md5files.txt",
               WriteUpdateList("1.05", {{"a.txt", Md5Hex("old a")}, {"sub/b.bin", Md5Hex("old b")}}));
    std::string big(512 * 1024, '\0');
    // The multiplier is odd, so over 512 * 1024 = 2^19 indices bits 11 to 18 of the product give
    // each byte value 2048 times; the first bytes are 0, 239 and 222.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 2654435761u) >> 11);
    const std::string list = server.Publish("1.05", {{"a.txt", "new a"}, {"sub/b.bin", big}, {"c.txt", "new c"}});
    // The client fetches in list order, a.txt, c.txt, sub/b.bin, not in the order published here,
    // so stalling this file leaves the other two complete.
    server.SetFault("Android/StreamingAssets/sub/b.zip", UpdateServer::Fault::Stall);
    const std::vector<std::string> args{"run", package.Path().string(), "--data-dir", data.Path().string(),
                                        "--confirm-questions"};
    {
        BackgroundProcess client(LumberaExe().string(), args, out1.Path());
        ASSERT_TRUE(client.Started());
        ASSERT_TRUE(server.WaitForRequests("Android/StreamingAssets/sub/b.zip", 1, 30s)) << client.Err();
        ASSERT_EQ(kill(client.Pid(), SIGKILL), 0);
        // A status of 128 plus the signal number shows that the kill ended the client, not an exit
        // of its own.
        EXPECT_EQ(client.Wait(10s), 128 + SIGKILL);
        EXPECT_NE(client.Err().find("--confirm-questions: pressing the sure button of the message box '当前有3个文件"),
                  std::string::npos)
            << client.Err();
    }
    // The files done before the kill (in list order) are in and listed; the one cut off is still the old one,
    // listed as such.
    EXPECT_EQ(Read(downloads / "a.txt"), "new a");
    EXPECT_EQ(Read(downloads / "c.txt"), "new c");
    EXPECT_EQ(Read(downloads / "sub/b.bin"), "old b");
    EXPECT_EQ(Read(downloads / "md5files.txt"),
              WriteUpdateList(
                  "1.05", {{"a.txt", Md5Hex("new a")}, {"c.txt", Md5Hex("new c")}, {"sub/b.bin", Md5Hex("old b")}}));

    server.Publish("1.05", {{"a.txt", "new a"}, {"sub/b.bin", big}, {"c.txt", "new c"}});
    BackgroundProcess again(LumberaExe().string(), args, out2.Path());
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(again.Wait(60s), 0) << again.Err();
    EXPECT_NE(again.Out().find("game started"), std::string::npos) << again.Err();
    // Only sub/b.bin still differs from the published list.
    EXPECT_NE(again.Err().find("当前有1个文件"), std::string::npos) << again.Err();
    EXPECT_EQ(Read(downloads / "a.txt"), "new a");
    EXPECT_EQ(Read(downloads / "sub/b.bin"), big);
    EXPECT_EQ(Read(downloads / "c.txt"), "new c");
    EXPECT_EQ(Read(downloads / "md5files.txt"), list);
    EXPECT_FALSE(fs::exists(downloads / "sub/b.bin.part"));
    // Files finished before the kill are not fetched again; sub/b.zip takes two requests, the one
    // cut off and the one that completes it.
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/a.zip"), 1);
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/c.zip"), 1);
    EXPECT_EQ(server.RequestsOf("Android/StreamingAssets/sub/b.zip"), 2);
}

} // namespace
