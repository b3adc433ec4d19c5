#pragma once

#include "backends/CurlHttpClient.h"
#include "support/CoreFixture.h"

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lumbera::test {

// A loopback HTTP server on its own threads. Routes: /text (UTF-8), /latin1 (not UTF-8), /bytes (every byte value),
// /file (3 MiB, announced), /notmodified (304), /missing (404), /fail (500 with a 3 MiB body), /drop (announces 1 MiB,
// sends a little, closes), /stall (a little, then nothing until the server stops).
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    static const std::string& Text();
    static const std::string& Bytes();
    static const std::string& FileBody();

private:
    void Hold();

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// An engine with the script API, the loopback server and an HTTP client whose stall time-out is 1 s wired in;
// waits run the engine's queued events until a condition holds (bounded by a time limit, never by sleeping).
class HttpFixture : public CoreFixture {
protected:
    HttpFixture();
    ~HttpFixture() override;

    bool RunUntil(const std::function<bool()>& done);
    // An address of this machine where nothing listens.
    static std::string RefusingUrl();

    HttpTestServer server;
    CurlHttpClient client;
};

} // namespace lumbera::test
