// HttpRequestMgr against a real loopback server through the real HTTP client; files are real files.
#include "HttpFixture.h"

#include "base/FileRead.h"
#include "content/HttpRequestMgr.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

using namespace lumbera;
using lumbera::test::HttpFixture;
using lumbera::test::HttpTestServer;
using ::testing::HasSubstr;

namespace {

// One handler call.
struct Call {
    std::string handler; // "progress", "file", "text", "bytes", "error"
    int64_t id = 0;
    // The body of a text or bytes request, or the message of an error; it stays empty for progress
    // and file calls.
    std::string text;
    // Set by the error handler and 0 for the rest, so a success can be checked against code 0 as
    // well.
    int32_t code = 0;
    float received = 0;
    float total = 0;
};

// Installs recording handlers on the engine's shared manager, so a test starts requests, runs
// frames until Ended and then inspects calls. The calls stay in order of arrival, which lets a
// test check what came before what.
class HttpRequestMgrTest : public HttpFixture {
protected:
    HttpRequestMgrTest() : mgr(HttpRequestMgr::Instance(engine)) { Record(mgr); }

    // Assigning replaces the handlers that were there. That makes this usable again after a test
    // has put in a handler of its own.
    void Record(HttpRequestMgr& m) {
        m.OnDownloadProgress = {[this](int64_t id, float received, float total) {
            calls.push_back({"progress", id, {}, 0, received, total});
        }};
        m.OnDownLoadFileFinish = {[this](int64_t id) { calls.push_back({"file", id, {}, 0, 0, 0}); }};
        m.OnDownLoadTextFinish = {[this](int64_t id, const std::string& t) {
            calls.push_back({"text", id, t, 0, 0, 0});
        }};
        m.OnDownLoadBytesFinish = {[this](int64_t id, const std::vector<uint8_t>& b) {
            // Built from the iterator range, so zero bytes inside the body are kept.
            calls.push_back({"bytes", id, std::string(b.begin(), b.end()), 0, 0, 0});
        }};
        m.OnDownloadError = {[this](int64_t id, const std::string& msg, int32_t code) {
            calls.push_back({"error", id, msg, code, 0, 0});
        }};
    }

    // The calls for one request, progress left out.
    std::vector<Call> Ends(int64_t id) const {
        std::vector<Call> out;
        // Progress is dropped because its number of calls depends on how the body arrives, whereas
        // the tests count the end reports exactly.
        for (const Call& c : calls)
            if (c.id == id && c.handler != "progress") out.push_back(c);
        return out;
    }
    bool Ended(int64_t id) const { return !Ends(id).empty(); }
    // Waits for a later request to end: the client has then moved past anything an earlier one could report.
    void Settle() {
        // Relies on the recording text handler: without it the probe's end would not be noticed
        // and the wait would fail.
        const int64_t probe = mgr.CreateTextRequest(server.Url("/text"));
        // A failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_TRUE(RunUntil([&] { return Ended(probe); }));
    }

    HttpRequestMgr& mgr;
    std::vector<Call> calls;
};

TEST_F(HttpRequestMgrTest, EachKindDeliversItsBodyUnderIdsCountingFromOne) {
    const std::filesystem::path saved = data.Path() / "saved.bin";
    const int64_t text = mgr.CreateTextRequest(server.Url("/text"));
    const int64_t bytes = mgr.CreateBytesRequest(server.Url("/bytes"));
    const int64_t file = mgr.CreateFileRequest(server.Url("/file"), saved.string());
    EXPECT_EQ(text, 1);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(file, 3);
    // Despite its name the counter holds the last id handed out, not the one to come.
    EXPECT_EQ(mgr.m_nextGUID, 3);
    // No frame has run since the requests were made, so no end has been delivered and the three
    // entries are still there.
    EXPECT_EQ(mgr.m_requestSave.size(), 3u);
    ASSERT_TRUE(RunUntil([&] { return Ended(text) && Ended(bytes) && Ended(file); }));

    ASSERT_EQ(Ends(text).size(), 1u);
    EXPECT_EQ(Ends(text)[0].handler, "text");
    EXPECT_EQ(Ends(text)[0].text, HttpTestServer::Text());
    ASSERT_EQ(Ends(bytes).size(), 1u);
    EXPECT_EQ(Ends(bytes)[0].handler, "bytes");
    // Compared as a bool, so that a mismatch does not print the raw bytes; the file check below
    // does the same with 3 MiB.
    EXPECT_TRUE(Ends(bytes)[0].text == HttpTestServer::Bytes()) << "bytes differ";
    ASSERT_EQ(Ends(file).size(), 1u);
    EXPECT_EQ(Ends(file)[0].handler, "file");
    EXPECT_TRUE(ReadWholeFile(saved.string()) == HttpTestServer::FileBody()) << "file differs";
    EXPECT_TRUE(mgr.m_requestSave.empty());
    // Progress only for the file transfer, all before its finish, rising to the announced size.
    const float size = float(HttpTestServer::FileBody().size());
    float last = 0;
    bool finished = false;
    for (const Call& c : calls) {
        if (c.handler == "file") finished = true;
        if (c.handler != "progress") continue;
        EXPECT_EQ(c.id, file);
        EXPECT_FALSE(finished);
        EXPECT_GE(c.received, last);
        last = c.received;
        // Exact equality works for these floats: 3145728 is below 2^24, up to which a float holds
        // every whole number.
        EXPECT_EQ(c.total, size);
    }
    EXPECT_EQ(last, size);
}

// Each lone 0xe9 is invalid UTF-8 and becomes the three bytes ef bf bd, while the t between them
// stays, so 3 bytes arrive as 7.
TEST_F(HttpRequestMgrTest, TextThatIsNotUtf8ArrivesWithReplacementCharacters) {
    const int64_t id = mgr.CreateTextRequest(server.Url("/latin1"));
    ASSERT_TRUE(RunUntil([&] { return Ended(id); }));
    EXPECT_EQ(Ends(id)[0].text, "\xef\xbf\xbdt\xef\xbf\xbd");
    // The same body as bytes stays as it came.
    const int64_t raw = mgr.CreateBytesRequest(server.Url("/latin1"));
    ASSERT_TRUE(RunUntil([&] { return Ended(raw); }));
    EXPECT_EQ(Ends(raw)[0].text, "\xe9t\xe9");
}

// The 12 bytes already in the file stay in front, giving 12 + 3145728 = 3145740 bytes. A caller
// that wants a fresh file has to remove the old one first.
TEST_F(HttpRequestMgrTest, FileTransferAppendsToWhatTheFileHeld) {
    const std::filesystem::path saved = data.Path() / "old.bin";
    data.Write("old.bin", "old content|");
    const int64_t id = mgr.CreateFileRequest(server.Url("/file"), saved.string());
    ASSERT_TRUE(RunUntil([&] { return Ended(id); }));
    ASSERT_EQ(Ends(id)[0].handler, "file");
    EXPECT_TRUE(ReadWholeFile(saved.string()) == "old content|" + HttpTestServer::FileBody()) << "file differs";
}

// A 304 counts as a success with an empty body, while 404 and 500 go to the error handler with the
// status as code and its reason phrase as message. The bodies the server sends with them are not
// passed on.
TEST_F(HttpRequestMgrTest, StatusDecidesSuccessAndFailuresReportOnceWithTheirCode) {
    struct Case {
        const char* path;
        bool file;
        std::string handler;
        std::string text; // "": not checked
        int32_t code;
    };
    const Case cases[] = {
        {"/notmodified", false, "text", "", 0},
        {"/notmodified", true, "file", "", 0},
        {"/missing", false, "error", "Not Found", 404},
        {"/missing", true, "error", "Not Found", 404},
        // A long failed body streams in several batches; it is reported once.
        {"/fail", true, "error", "Internal Server Error", 500},
        {"/fail", false, "error", "Internal Server Error", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.file ? " (file)" : " (text)"));
        const std::filesystem::path saved = data.Path() / "status.bin";
        // The cases share one path. A file left by an earlier case would make the check for a
        // saved failed body fail wrongly.
        std::filesystem::remove(saved);
        const int64_t id = c.file ? mgr.CreateFileRequest(server.Url(c.path), saved.string())
                                  : mgr.CreateTextRequest(server.Url(c.path));
        ASSERT_TRUE(RunUntil([&] { return Ended(id); }));
        // Ended is satisfied by the first report; a second one for the same request would come in
        // during this wait and break the count below.
        Settle();
        ASSERT_EQ(Ends(id).size(), 1u);
        EXPECT_EQ(Ends(id)[0].handler, c.handler);
        if (!c.text.empty()) {
            EXPECT_EQ(Ends(id)[0].text, c.text);
        }
        EXPECT_EQ(Ends(id)[0].code, c.code);
        EXPECT_FALSE(mgr.m_requestSave.count(id));
        if (c.handler == "error") {
            EXPECT_FALSE(std::filesystem::exists(saved)) << "a failed body was saved";
        }
    }
}

// These requests fail without any HTTP status, so the code is a socket error number where there is
// one and 0 otherwise. An unsupported scheme is reported through the error handler too; it does
// not raise at creation.
TEST_F(HttpRequestMgrTest, TransportFailuresReportOnceWithSocketCodeOrZero) {
    struct Case {
        std::string url;
        std::string message; // part of the message
        int32_t code;        // -1: any but 0
    };
    // Kept in a variable because the same address has to appear both in the request and in the
    // expected message.
    const std::string refusing = test::RefusingUrl();
    const Case cases[] = {
        {refusing, "GET " + refusing, ECONNREFUSED},
        {server.Url("/drop"), server.Url("/drop"), -1},
        {server.Url("/stall"), "Timed out", 0},
        {"ftp://127.0.0.1/x", "ftp://127.0.0.1/x", 0}, // a scheme the client does not fetch
    };
    for (const Case& c : cases) {
        for (bool file : {false, true}) {
            SCOPED_TRACE(c.url + (file ? " (file)" : " (text)"));
            const int64_t id =
                file ? mgr.CreateFileRequest(c.url, (data.Path() / "t.bin").string()) : mgr.CreateTextRequest(c.url);
            // For /stall this lasts until the client's 1 s stall time-out ends the transfer, once
            // as text and once as a file.
            ASSERT_TRUE(RunUntil([&] { return Ended(id); }));
            ASSERT_EQ(Ends(id).size(), 1u);
            EXPECT_EQ(Ends(id)[0].handler, "error");
            EXPECT_THAT(Ends(id)[0].text, HasSubstr(c.message));
            // A negative code in the table asks for some non-zero error without fixing which one,
            // as for the dropped connection.
            if (c.code >= 0)
                EXPECT_EQ(Ends(id)[0].code, c.code);
            else
                EXPECT_NE(Ends(id)[0].code, 0);
            EXPECT_FALSE(mgr.m_requestSave.count(id));
        }
    }
}

// The parent folder does not exist, so the file cannot be created although the server answers
// normally. The many batches of the 3 MiB body must not each raise an error, hence the exact count
// after Settle.
TEST_F(HttpRequestMgrTest, UnwritableFileEndsTheTransferWithOneError) {
    const std::string target = (data.Path() / "no-such-folder" / "x.bin").string();
    const int64_t id = mgr.CreateFileRequest(server.Url("/file"), target);
    ASSERT_TRUE(RunUntil([&] { return Ended(id); }));
    Settle();
    ASSERT_EQ(Ends(id).size(), 1u);
    EXPECT_EQ(Ends(id)[0].handler, "error");
    EXPECT_THAT(Ends(id)[0].text, HasSubstr("'" + target + "'"));
    EXPECT_THAT(Ends(id)[0].text, HasSubstr("No such file or directory"));
    // The system's reason is in the message; the code stays 0 because no status or socket error is
    // involved.
    EXPECT_EQ(Ends(id)[0].code, 0);
    EXPECT_FALSE(mgr.m_requestSave.count(id));
}

// Stopping is silent: neither a finish nor an error is reported, and the entry goes at once,
// without a frame in between.
TEST_F(HttpRequestMgrTest, StoppedRequestsReportNothingAndLeaveTheTable) {
    const int64_t text = mgr.CreateTextRequest(server.Url("/text"));
    const int64_t file = mgr.CreateFileRequest(server.Url("/file"), (data.Path() / "stopped.bin").string());
    const int64_t kept = mgr.CreateBytesRequest(server.Url("/bytes"));
    mgr.StopRequest(text);
    mgr.StopRequest(text); // again, and an unknown id: nothing
    mgr.StopRequest(999);
    EXPECT_FALSE(mgr.m_requestSave.count(text));
    EXPECT_EQ(mgr.m_requestSave.size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return Ended(kept); }));
    // Unlike the text request, this one is stopped after frames have run and events have been
    // delivered.
    mgr.StopRequest(file);
    Settle();
    EXPECT_TRUE(Ends(text).empty());
    EXPECT_TRUE(Ends(file).empty());

    const int64_t a = mgr.CreateTextRequest(server.Url("/stall"));
    const int64_t b = mgr.CreateFileRequest(server.Url("/stall"), (data.Path() / "b.bin").string());
    mgr.StopAllRequest();
    EXPECT_TRUE(mgr.m_requestSave.empty());
    Settle();
    EXPECT_TRUE(Ends(a).empty());
    EXPECT_TRUE(Ends(b).empty());
    // The counter goes on after a stop of everything.
    EXPECT_EQ(mgr.CreateTextRequest(server.Url("/text")), mgr.m_nextGUID);
    // By now 1 to 3 were the first requests, 4 and 7 the probes of Settle, and 5 and 6 were a and
    // b. The newest id is 8, which is greater than b + 1 = 7.
    EXPECT_GT(mgr.m_nextGUID, b + 1);
}

// A malformed argument throws from the create call itself instead of reaching OnDownloadError, and
// the id is taken before the check, so it is not used again.
TEST_F(HttpRequestMgrTest, BadArgumentsRaiseAndSpendTheirId) {
    for (const char* url : {"not a url", "", "/relative/path", "http://", "http:///nohost", "http://a b/"}) {
        SCOPED_TRACE(url);
        const int64_t before = mgr.m_nextGUID;
        EXPECT_THROW(mgr.CreateTextRequest(url), std::invalid_argument);
        EXPECT_EQ(mgr.m_nextGUID, before + 1);
    }
    EXPECT_THROW(mgr.CreateFileRequest(server.Url("/file"), ""), std::invalid_argument);
    EXPECT_TRUE(mgr.m_requestSave.empty());
    const int64_t id = mgr.CreateTextRequest(server.Url("/text"));
    // Six bad URLs and one empty file path spent the ids 1 to 7.
    EXPECT_EQ(id, 8);
    ASSERT_TRUE(RunUntil([&] { return Ended(id); }));
}

TEST_F(HttpRequestMgrTest, HandlerThatRaisesIsLoggedAndTheManagerGoesOn) {
    mgr.OnDownLoadTextFinish = {[](int64_t, const std::string&) { throw std::runtime_error("handler broke"); }};
    mgr.CreateTextRequest(server.Url("/text"));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("handler broke"); }));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "HttpRequestMgr: the OnDownLoadTextFinish handler of request 1 raised"));
    // The entry is gone although the handler threw.
    EXPECT_TRUE(mgr.m_requestSave.empty());
    // Settle waits for a recorded text call, so the throwing handler has to be replaced first.
    Record(mgr);
    Settle();
}

// Both managers give out id 1, so an id means something only together with its manager.
TEST_F(HttpRequestMgrTest, SeparateManagerKeepsItsOwnIdsAndDiesSafelyMidTransfer) {
    mgr.CreateTextRequest(server.Url("/text"));
    auto other = std::make_unique<HttpRequestMgr>(engine);
    EXPECT_EQ(other->CreateTextRequest(server.Url("/stall")), 1);
    other.reset(); // its transfer is aborted: nothing reports to it
    // Frames run here after the manager is gone, so an event still queued for it would be worked
    // through now.
    Settle();
}

} // namespace
