/*
 * Writes an nginx configuration into a work folder, starts nginx with it and waits until its port
 * answers. Find() supplies the executable, and Start() ties the rest together: it picks a free
 * port, writes the file for that port, launches the process and tries again with another port if
 * nginx ends early. Url() is meaningful only after Start() has succeeded. The process object owns
 * the running nginx, so its lifetime ends with the server object.
 */
#include "support/NginxServer.h"

#include "base/FileRead.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace lumbera::test {

namespace {

// A port nothing listens on right now (the kernel's pick for a socket bound to port 0).
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    // Gives the port back so that nginx can bind it; only the number is kept, or 0 when a call
    // failed.
    close(fd);
    return port;
}

// A completed connect is enough: no request is sent, so the probe adds no request line of its own
// to the access log.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

std::optional<std::filesystem::path> NginxServer::Find() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Ordinary users often lack the sbin folders in their PATH. They come last, so an nginx found
    // on PATH wins.
    path += ":/usr/sbin:/usr/local/sbin";
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // With PATH unset the text begins with a colon and the first piece is empty. Joined with
        // the name it would mean an nginx in the current directory.
        if (dir.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / "nginx";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Each temp path is named because nginx's built-in defaults may lie where the current user cannot
// write. The high keepalive_requests lets one connection carry a long run of requests before nginx
// closes it.
std::string NginxServer::Config(const std::filesystem::path& root, const std::filesystem::path& workDir, int port) {
    const std::string w = workDir.string();
    std::ostringstream c;
    // One foreground process: no daemon, no master with workers (which would switch users when run as root).
    c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
      << "pid " << w << "/nginx.pid;\n"
      << "error_log " << w << "/error.log info;\n"
      << "events { worker_connections 64; }\n"
      << "http {\n"
      << "  log_format lumbera '$request $status';\n"
      << "  access_log " << w << "/access.log lumbera;\n"
      << "  client_body_temp_path " << w << "/client_body;\n"
      << "  proxy_temp_path " << w << "/proxy;\n"
      << "  fastcgi_temp_path " << w << "/fastcgi;\n"
      << "  uwsgi_temp_path " << w << "/uwsgi;\n"
      << "  scgi_temp_path " << w << "/scgi;\n"
      << "  types { text/plain txt sig; application/zip zip; }\n"
      << "  default_type application/octet-stream;\n"
      << "  keepalive_requests 100000;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port << ";\n"
      << "    root " << root.string() << ";\n"
      << "  }\n"
      << "}\n";
    return c.str();
}

NginxServer::NginxServer(std::filesystem::path nginx, std::filesystem::path root, std::filesystem::path workDir)
    : nginx_(std::move(nginx)), root_(std::move(root)), workDir_(std::move(workDir)) {}

NginxServer::~NginxServer() = default; // the process object kills nginx if it still runs

bool NginxServer::Start(std::string& why) {
    // Must exist before the configuration is written there and before nginx takes it as its
    // prefix; a folder that already exists is fine.
    std::filesystem::create_directories(workDir_);
    const std::filesystem::path config = workDir_ / "nginx.conf";
    // Another program may take the chosen port before nginx binds it; then nginx ends and the next port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreeLoopbackPort();
        // Written anew for each attempt, since the port changes. The temporary stream closes at
        // the end of this statement, so the file is complete before nginx reads it.
        std::ofstream(config) << Config(root_, workDir_, port_);
        // -e: the error log from the first moment, before the configuration names it (else /var/log/nginx).
        process_ = std::make_unique<BackgroundProcess>(nginx_.string(),
                                                       std::vector<std::string>{"-p", workDir_.string(), "-e",
                                                                                (workDir_ / "error.log").string(), "-c",
                                                                                config.string()},
                                                       workDir_);
        // A program that cannot be launched will not do better on another port, so this gives up
        // without a retry.
        if (!process_->Started()) {
            why = "cannot start " + nginx_.string();
            return false;
        }
        // Tells apart the two ways the wait can finish: the port answers, or nginx has exited.
        // Without it an early exit would count as success; with it the next port is tried at once
        // instead of after the full 10 s.
        bool ended = false;
        if (WaitUntil(
                [&] {
                    ended = process_->Wait(0ms).has_value();
                    return ended || Accepts(port_);
                },
                10s) &&
            !ended)
            return true;
        // Gathered before the reset below, because the captured error output goes with the process
        // object. After the fifth attempt the caller gets this last reason.
        why = "nginx did not listen on 127.0.0.1:" + std::to_string(port_) + ": " +
              ReadWholeFile(workDir_ / "error.log").value_or("") + process_->Err();
        // Drops this nginx, also one that still runs without listening, before the next attempt
        // uses the same folder and pid file.
        process_.reset();
    }
    return false;
}

std::string NginxServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// A log that cannot be read gives an empty string, the same as one without requests.
std::string NginxServer::AccessLog() const { return ReadWholeFile(workDir_ / "access.log").value_or(""); }

} // namespace lumbera::test
