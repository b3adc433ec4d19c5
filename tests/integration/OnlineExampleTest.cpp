/*
 * Packs the online example, plays it against a game server running inside the test process, and
 * checks the session from both ends: the lines the client printed and the messages the server
 * counted. The server has to be started before the data folder is written, because the client
 * learns the port from a Lua file there.
 */
#include "integration/RunOutput.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"
#include "tools/GameServer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumbera;
using namespace lumbera::test;
using namespace std::chrono_literals;

namespace {

// The online example, packed and pointed at a server of this test the way its run script does it, logs in,
// times ten echoes, hears broadcasts and quits.
TEST(OnlineExample, LogsInEchoesAndHearsBroadcasts) {
    TempDir package, data;
    std::filesystem::copy(SourceDir() / "examples/online", package.Path(), std::filesystem::copy_options::recursive);
    auto packed = RunProcess(LumberaExe().string(), {"pack", (package.Path() / "content").string(),
                                                     (package.Path() / "StreamingAssets").string()});
    ASSERT_EQ(packed.status, 0) << packed.err;

    // The short period lets a broadcast arrive during the brief session.
    GameServer server({.broadcastPeriod = 200ms});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    data.Write("Downloads/StreamingAssets/Lua/OnlineServer.lua",
               "return { ip = \"127.0.0.1\", port = \"" + std::to_string(server.Port()) + "\" }\n");

    auto r = RunProcess(LumberaExe().string(), {"run", package.Path().string(), "--data-dir", data.Path().string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    const std::vector<std::string> lines = {"online: Lumbera online example: log in, echo, listen.",
                                            "online: connected to " + address,
                                            "online: logged in, session 1",
                                            "online: 10 round trips, ",
                                            "online: broadcast ",
                                            "online: done"};
    // Each line is searched from the start of the output, so this checks presence and not order;
    // entries ending in a space are prefixes of lines whose numbers vary.
    for (const std::string& line : lines)
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out << r.err;
    EXPECT_EQ(CountOf(r.out, "online: round trip "), 10u) << r.out;
    const GameServerCounters counted = server.Counters();
    EXPECT_EQ(counted.logins, 1u);
    // 1 + 1 + 10 = 12, so an extra or a lost message fails the test.
    EXPECT_EQ(counted.received, 12u) << "login, heartbeat, ten echoes";
    EXPECT_EQ(counted.ignored, 0u);
}

} // namespace
