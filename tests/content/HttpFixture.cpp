#include "HttpFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace lumbera::test {

namespace {

using namespace std::chrono_literals;

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 7 + i / 4096) & 0xff);
    return s;
}

CurlHttpClientOptions StallsQuickly() {
    CurlHttpClientOptions options;
    options.stallTimeout = 1s;
    // The client's speed is an average over the last seconds: the stalled route's first bytes would keep a
    // limit of 1 byte/s met for several seconds.
    options.lowSpeedBytesPerSecond = 100;
    return options;
}

} // namespace

const std::string& HttpTestServer::Text() {
    static const std::string text = "h\xc3\xa9llo \xe4\xb8\x96\xe7\x95\x8c";
    return text;
}
const std::string& HttpTestServer::Bytes() {
    static const std::string bytes = [] {
        std::string b;
        for (int i = 0; i < 256; ++i) b.push_back(char(i));
        return b + b;
    }();
    return bytes;
}
const std::string& HttpTestServer::FileBody() {
    static const std::string body = Pattern(3u << 20);
    return body;
}

HttpTestServer::HttpTestServer() {
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Text(), "text/plain; charset=utf-8");
    });
    server_.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xe9t\xe9", "text/plain; charset=iso-8859-1");
    });
    server_.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Bytes(), "application/octet-stream");
    });
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(FileBody(), "application/octet-stream");
    });
    server_.Get("/notmodified", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(FileBody(), "application/octet-stream");
    });
    server_.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1u << 20, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("partial", 7);
            return false;
        });
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100, "application/octet-stream", [this](size_t, size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            Hold();
            return false;
        });
    });
    // Bound sockets already listen: connections wait in the backlog until the loop runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
}

void HttpTestServer::Hold() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return released_; });
}

HttpFixture::HttpFixture()
    : client([this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); },
             StallsQuickly()) {
    engine.GetServices().http.Wire(client);
}

HttpFixture::~HttpFixture() {
    // This client goes before the engine: the managers it outlives abort through the fixture's idle one.
    engine.GetServices().http.Wire(http);
}

bool HttpFixture::RunUntil(const std::function<bool()>& done) {
    const auto deadline = MainThreadQueue::Clock::now() + 20s;
    while (!done()) {
        if (!engine.Queue().WaitUntil(deadline)) return done();
        engine.Step(0.02);
    }
    return true;
}

std::string HttpFixture::RefusingUrl() {
    // A port bound and closed again: nothing listens there, so connecting is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
}

} // namespace lumbera::test
