/*
 * Runs an httplib server on a thread of its own and offers responses that break off or stall on
 * purpose. Start() binds the port before the thread begins, so Url() is valid as soon as it
 * returns. Handlers parked in Hold() share one flag with Release(), and Stop() sets that flag
 * before it ends the loop and joins the thread.
 */
#include "support/LoopbackHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace lumbera::test {

LoopbackHttpServer::LoopbackHttpServer() : LoopbackHttpServer(std::make_unique<httplib::Server>(), "http") {}

LoopbackHttpServer::LoopbackHttpServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme)) {}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Stop() {
    // Comes first: a handler still waiting in Hold() would keep the server from winding down, and
    // the join would wait with it.
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackHttpServer::Start() {
    server_->set_tcp_nodelay(true);
    // Bound sockets already listen: connections wait in the backlog until the loop runs.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() before the loop runs is lost and the loop then never ends: a short test would hang in Stop().
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::Hold() {
    std::unique_lock lock(mutex_);
    // The flag is never set back, so once Release() has run, later calls to Hold() return at once.
    cv_.wait(lock, [this] { return released_; });
}

void LoopbackHttpServer::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    cv_.notify_all();
}

void LoopbackHttpServer::SendThenDrop(httplib::Response& res, size_t announced, std::string sent) {
    res.set_content_provider(announced, "application/octet-stream",
                             [sent = std::move(sent)](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(sent.data(), sent.size());
                                 // Returning false makes httplib give up the response, so with
                                 // `sent` shorter than `announced` the client sees the body end
                                 // early.
                                 return false;
                             });
}

void LoopbackHttpServer::SendThenStall(httplib::Response& res, size_t announced, std::string sent) {
    res.set_content_provider(announced, "application/octet-stream",
                             [this, sent = std::move(sent)](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(sent.data(), sent.size());
                                 // The bytes are already written when the handler's thread parks
                                 // here, so the client holds a partial body until Release() or
                                 // Stop().
                                 Hold();
                                 return false;
                             });
}

std::string PatternBytes(size_t size) {
    std::string s(size, '\0');
    // The term i * 7 repeats every 256 bytes and alone would make all blocks alike; i / 4096
    // shifts each block by its number. Byte 0 is 0, while byte 4096 is (28672 + 1) & 0xff = 1.
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 7 + i / 4096) & 0xff);
    return s;
}

std::string RefusingUrl() {
    // A port bound and closed again: nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one, and getsockname writes its number back
    // into this structure for the URL.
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
