#include "tools/UpdateServer.h"

#include "base/Quoted.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace lumbera {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kKeepAliveRequests = 1000;

// A byte range of a file, both ends included.
struct ByteRange {
    uintmax_t first = 0;
    uintmax_t last = 0;
};

// The one range asked for in a file of `size` bytes: nullopt for unsatisfiable. Clamps an end past the file.
std::optional<ByteRange> Satisfiable(const httplib::Range& asked, uintmax_t size) {
    if (size == 0) return std::nullopt;
    if (asked.first < 0) { // a suffix: the last N bytes
        if (asked.second <= 0) return std::nullopt;
        const uintmax_t n = std::min<uintmax_t>(uintmax_t(asked.second), size);
        return ByteRange{size - n, size - 1};
    }
    const uintmax_t first = uintmax_t(asked.first);
    if (first >= size) return std::nullopt;
    const uintmax_t last = asked.second < 0 ? size - 1 : std::min<uintmax_t>(uintmax_t(asked.second), size - 1);
    if (last < first) return std::nullopt;
    return ByteRange{first, last};
}

std::string ContentType(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".zip") return "application/zip";
    if (ext == ".txt" || ext == ".sig" || ext == ".pub") return "text/plain; charset=utf-8";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

// Whether a decoded request path climbs out: a ".." segment, or a NUL the file system would cut at.
bool Climbs(const std::string& path) {
    if (path.find('\0') != std::string::npos) return true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// A decoded path as one log line may show it: control bytes (an encoded line break) written as %XX.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool Below(const fs::path& file, const fs::path& root) {
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end() && f != file.end();
}

} // namespace

struct UpdateServer::Impl {
    UpdateServerOptions options;
    LogSink log;
    std::mutex logMutex;
    fs::path root;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    void Log(const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.remote_addr + ":" + std::to_string(req.remote_port) + " " + req.method + " " +
                           Printable(req.path) + " " + std::to_string(res.status);
        if (req.has_header("Range")) line += " (Range: " + Printable(req.get_header_value("Range")) + ")";
        std::lock_guard lock(logMutex);
        if (log) log(line);
    }

    void Refuse(httplib::Response& res, int status) {
        res.status = status;
        res.set_content(status == 403 ? "403 Forbidden\n" : "404 Not Found\n", "text/plain; charset=utf-8");
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        if (req.path.empty() || req.path.front() != '/' || Climbs(req.path)) return Refuse(res, 403);
        std::error_code ec;
        const fs::path asked = root / fs::path(req.path.substr(1));
        const fs::path file = fs::canonical(asked, ec);
        if (ec) return Refuse(res, 404);
        if (file != root && !Below(file, root)) return Refuse(res, 403); // a link leading out
        if (!fs::is_regular_file(file, ec)) return Refuse(res, 404);
        const uintmax_t size = fs::file_size(file, ec);
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        if (ec || !*in) return Refuse(res, 404);

        ByteRange range{0, size == 0 ? 0 : size - 1};
        res.status = 200;
        if (req.ranges.size() == 1) {
            auto satisfiable = Satisfiable(req.ranges.front(), size);
            if (!satisfiable) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                // The library would apply the range again to this answer; it is answered here already.
                const_cast<httplib::Request&>(req).ranges.clear();
                return;
            }
            range = *satisfiable;
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                                "/" + std::to_string(size));
        }
        // Several ranges get the whole file (allowed); one range was cut above. Either way the library must not
        // cut the answer again.
        const_cast<httplib::Request&>(req).ranges.clear();
        res.set_header("Accept-Ranges", "bytes");
        if (size == 0) return res.set_content("", ContentType(file));
        const uintmax_t length = range.last - range.first + 1;
        res.set_content_provider(size_t(length), ContentType(file),
                                 [in, start = range.first](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char chunk[kChunkBytes];
                                     in->clear();
                                     in->seekg(std::streamoff(start + offset));
                                     in->read(chunk, std::streamsize(std::min(length, kChunkBytes)));
                                     const auto got = in->gcount();
                                     // A file that shrank under the server ends the connection rather than sending
                                     // wrong bytes.
                                     return got > 0 && sink.write(chunk, size_t(got));
                                 });
    }
};

UpdateServer::UpdateServer(UpdateServerOptions options, LogSink log) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->log = std::move(log);
}

UpdateServer::~UpdateServer() { Stop(); }

bool UpdateServer::Start(std::string& error) {
    Impl& s = *impl_;
    std::error_code ec;
    s.root = fs::canonical(s.options.root, ec);
    if (ec || !fs::is_directory(s.root)) {
        error = "cannot serve " + Quoted(s.options.root) + ": " + (ec ? ec.message() : std::string("not a folder"));
        return false;
    }
    s.server.set_keep_alive_max_count(kKeepAliveRequests);
    // A response goes out as two writes (head, then body); with Nagle's algorithm the body waits for the
    // client's delayed acknowledgement of the head, about 40 ms per request on a kept-alive connection.
    s.server.set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which lets a second server share the port and take part of its
    // requests; a busy port must fail instead.
    s.server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.server.Get(".*", [&s](const httplib::Request& req, httplib::Response& res) { s.Serve(req, res); });
    const auto notAllowed = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
    };
    s.server.Post(".*", notAllowed);
    s.server.Put(".*", notAllowed);
    s.server.Delete(".*", notAllowed);
    s.server.Patch(".*", notAllowed);
    s.server.set_logger([&s](const httplib::Request& req, const httplib::Response& res) { s.Log(req, res); });

    errno = 0;
    if (s.options.port == 0) {
        s.port = s.server.bind_to_any_port(s.options.host);
    } else {
        s.port = s.server.bind_to_port(s.options.host, s.options.port) ? s.options.port : -1;
    }
    if (s.port <= 0) {
        error = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port) + ": " +
                (errno ? std::strerror(errno) : "the address cannot be bound");
        return false;
    }
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    return true;
}

void UpdateServer::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    impl_->thread.join();
}

uint16_t UpdateServer::Port() const { return impl_->port > 0 ? uint16_t(impl_->port) : 0; }

std::string UpdateServer::Url() const {
    const std::string& host = impl_->options.host;
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(Port()) + "/";
}

} // namespace lumbera
