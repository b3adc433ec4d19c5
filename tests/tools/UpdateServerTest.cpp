#include "tools/UpdateServer.h"
#include "support/TestPaths.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <condition_variable>
#include <fstream>
#include <mutex>

using namespace lumbera;
using namespace lumbera::test;

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 1000;

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
    return s;
}

// The resident set of this process in KiB, or 0 when it cannot be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

// A server on a free loopback port over a small update folder, with the log lines it gave.
class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.Write("Android/md5files.txt", "1.05\n0123 a\n");
        root.Write("Android/StreamingAssets/ui/a.zip", body);
        server = std::make_unique<UpdateServer>(UpdateServerOptions{root.Path().string(), "127.0.0.1", 0},
                                                [this](const std::string& line) {
                                                    std::lock_guard lock(mutex);
                                                    log.push_back(line);
                                                    logged.notify_all();
                                                });
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        ASSERT_NE(server->Port(), 0);
    }
    httplib::Client Client() {
        httplib::Client client("127.0.0.1", server->Port());
        client.set_url_encode(false); // the paths go out exactly as the tests write them
        client.set_decompress(false);
        return client;
    }
    // The log once it holds `lines` lines: the server logs a request after answering it, so the client may
    // see the answer first.
    std::vector<std::string> Log(size_t lines) {
        std::unique_lock lock(mutex);
        logged.wait_for(lock, std::chrono::seconds(10), [&] { return log.size() >= lines; });
        return log;
    }

    const std::string body = Pattern(kFileBytes);
    TempDir root;
    std::mutex mutex;
    std::condition_variable logged;
    std::vector<std::string> log;
    std::unique_ptr<UpdateServer> server;
};

TEST_F(UpdateServerTest, GetAndHeadGiveTheFileAndItsExactLength) {
    auto client = Client();
    auto get = client.Get("/Android/StreamingAssets/ui/a.zip");
    ASSERT_TRUE(get) << httplib::to_string(get.error());
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->body, body);
    EXPECT_EQ(get->get_header_value("Content-Length"), std::to_string(kFileBytes));
    EXPECT_EQ(get->get_header_value("Content-Type"), "application/zip");

    auto head = client.Head("/Android/StreamingAssets/ui/a.zip");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(kFileBytes));

    auto list = client.Get("/Android/md5files.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "1.05\n0123 a\n");
    // One line per request; each request came on a connection of its own, and the server's threads may write
    // their lines in another order than the requests were made.
    const auto lines = Log(3);
    ASSERT_EQ(lines.size(), 3u);
    for (const char* end : {" GET /Android/StreamingAssets/ui/a.zip 200", " HEAD /Android/StreamingAssets/ui/a.zip 200",
                            " GET /Android/md5files.txt 200"}) {
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(end); });
        ASSERT_NE(line, lines.end()) << "no line ends with '" << end << "'";
        EXPECT_TRUE(line->starts_with("127.0.0.1:")) << *line;
    }
}

TEST_F(UpdateServerTest, TwoRequestsShareOneKeptConnection) {
    auto client = Client();
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/Android/md5files.txt"));
    ASSERT_TRUE(client.Get("/Android/StreamingAssets/ui/a.zip"));
    const auto lines = Log(2);
    ASSERT_EQ(lines.size(), 2u);
    // The log line starts with the peer's address and port: the same port is the same connection.
    EXPECT_EQ(lines[0].substr(0, lines[0].find(' ')), lines[1].substr(0, lines[1].find(' ')));
}

TEST_F(UpdateServerTest, SingleRangesAreCutAndUnsatisfiableOnesRefused) {
    struct Case {
        std::string range;
        int status;
        size_t first, count; // the bytes expected
        std::string contentRange;
    };
    const Case cases[] = {
        {"bytes=0-9", 206, 0, 10, "bytes 0-9/1000"},
        {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=500-", 206, 500, 500, "bytes 500-999/1000"},
        {"bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"}, // an end past the file is the file's end
        {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
        {"bytes=1000-", 416, 0, 0, "bytes */1000"},
        {"bytes=5000-6000", 416, 0, 0, "bytes */1000"},
        {"bytes=0-1,5-6", 200, 0, 1000, ""}, // several ranges: the whole file
    };
    auto client = Client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        auto r = client.Get("/Android/StreamingAssets/ui/a.zip", {{"Range", c.range}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->get_header_value("Content-Range"), c.contentRange);
        EXPECT_EQ(r->body, body.substr(c.first, c.count));
        EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(c.count));
    }
}

TEST_F(UpdateServerTest, NothingOutsideTheFolderIsReachable) {
    TempDir outside;
    const fs::path secret = outside.Write("secret.txt", "secret");
    fs::create_directory_symlink(outside.Path(), root.Path() / "Android" / "out");
    fs::create_symlink(secret, root.Path() / "Android" / "secret.txt");
    fs::create_symlink(root.Path() / "Android" / "md5files.txt", root.Path() / "inside.txt");
    const std::string up = "/" + fs::relative(secret, root.Path() / "Android").generic_string();
    struct Case {
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"/Android/.." + up, 403},
        {"/Android/%2e%2e" + up, 403},
        {"/Android/%2E%2E%2f..%2F" + up.substr(1), 403},
        {"/Android/out/secret.txt", 403}, // a folder link leading out
        {"/Android/secret.txt", 403},     // a file link leading out
        {"/inside.txt", 200},             // a link inside the folder is fine
        {"/Android/missing.zip", 404},
        {"/Android", 404}, // folders are not listed
        {"/Android/md5files.txt%00.zip", 403},
        {"/Android/%0a200%20OK", 404},
    };
    auto client = Client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = client.Get(c.path);
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body.find("secret"), std::string::npos);
    }
    // An encoded line break cannot forge a second log line. The server logs each request after answering it,
    // possibly on another connection's thread, so the lines need not come in request order.
    const auto lines = Log(std::size(cases));
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_TRUE(
        std::ranges::any_of(lines, [](const std::string& l) { return l.ends_with(" GET /Android/%0A200 OK 404"); }));
    EXPECT_TRUE(std::ranges::none_of(lines, [](const std::string& l) { return l.starts_with("200 OK"); }));
}

TEST_F(UpdateServerTest, ALargeFileIsStreamedNotHeldInMemory) {
    constexpr uintmax_t kLarge = 64u << 20;
    { std::ofstream(root.Path() / "large.bin"); }
    fs::resize_file(root.Path() / "large.bin", kLarge); // sparse: no disk used
    auto client = Client();
    const long before = ResidentKiB();
    uintmax_t received = 0;
    bool allZero = true;
    auto r = client.Get("/large.bin", [&](const char* data, size_t n) {
        received += n;
        allZero = allZero && std::all_of(data, data + n, [](char c) { return c == 0; });
        return true;
    });
    const long after = ResidentKiB();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(kLarge));
    EXPECT_EQ(received, kLarge);
    EXPECT_TRUE(allZero);
    if (before > 0 && after > 0) {
        EXPECT_LT(after - before, long(kLarge / 1024 / 2)) << "KiB grown";
    }
}

TEST_F(UpdateServerTest, OtherMethodsAreNotAllowedAndStopClosesTheServer) {
    auto client = Client();
    auto post = client.Post("/Android/md5files.txt", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");

    UpdateServer second({root.Path().string(), "127.0.0.1", server->Port()}, nullptr);
    std::string error;
    EXPECT_FALSE(second.Start(error));
    EXPECT_TRUE(error.starts_with("cannot listen on 127.0.0.1:" + std::to_string(server->Port()) + ": ")) << error;

    server->Stop();
    server->Stop();
    EXPECT_FALSE(Client().Get("/Android/md5files.txt"));
}

TEST(UpdateServer, AMissingFolderIsAClearError) {
    TempDir dir;
    UpdateServer server({(dir.Path() / "nope").string(), "127.0.0.1", 0}, nullptr);
    std::string error;
    EXPECT_FALSE(server.Start(error));
    EXPECT_EQ(error, "cannot serve '" + (dir.Path() / "nope").string() + "': No such file or directory");
}

} // namespace
