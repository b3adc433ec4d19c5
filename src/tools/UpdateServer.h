#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lumbera {

struct UpdateServerOptions {
    std::string root; // the folder served; nothing outside it is reachable
    std::string host = "127.0.0.1";
    uint16_t port = 8765; // 0: any free port (Port() tells which)
};

// A static HTTP/1.1 file server for developing against an update folder (what `lumbera publish` writes): GET
// and HEAD, kept connections, single byte ranges (206, or 416 when unsatisfiable), files streamed from disk.
// Paths with a ".." segment (encoded or not) and links leading out of the root are refused (403); anything
// that is not a regular file below the root is 404. Each request gives one log line (peer, method, path,
// status) to the sink, called from the server's threads one at a time.
class UpdateServer {
public:
    using LogSink = std::function<void(const std::string& line)>;

    UpdateServer(UpdateServerOptions options, LogSink log);
    ~UpdateServer(); // stops
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Binds and serves on a thread of its own; false with error set when the root or the address is unusable.
    bool Start(std::string& error);
    // Closes the listener and every connection and waits for the threads; safe to call twice.
    void Stop();

    uint16_t Port() const;
    // "http://HOST:PORT/".
    std::string Url() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumbera
