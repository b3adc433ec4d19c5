#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
class Response;
} // namespace httplib

namespace lumbera::test {

// An HTTP (or, given an SSL server, https) server on 127.0.0.1 and its own threads, for tests. Routes are added
// to Routes() before Start(). Responses that stall wait in Hold() until Release() or the server's end.
class LoopbackHttpServer {
public:
    // A plain HTTP server; or the given one (an httplib::SSLServer).
    LoopbackHttpServer();
    explicit LoopbackHttpServer(std::unique_ptr<httplib::Server> server, std::string scheme = "https");
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& Routes() { return *server_; }
    // Binds a free port and serves. Headers and body go out without waiting for the peer's delayed
    // acknowledgements (no Nagle), so kept-alive requests are not held up by ~40 ms each.
    void Start();
    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;

    void Hold();
    void Release();
    // Releases held responses, stops serving and joins the server's thread; again does nothing. A derived server
    // whose routes use its own members calls it in its destructor, before those members go.
    void Stop();

    // A response announcing `announced` bytes that sends `sent` and then closes the connection.
    static void SendThenDrop(httplib::Response& res, size_t announced, std::string sent);
    // The same, but it waits in Hold() before the connection closes.
    void SendThenStall(httplib::Response& res, size_t announced, std::string sent);

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// Bytes of a fixed pattern that differs from one 4 KiB block to the next, so misplaced fragments show.
std::string PatternBytes(size_t size);

// "http://127.0.0.1:<port>/" where nothing listens: connecting is refused.
std::string RefusingUrl();

} // namespace lumbera::test
