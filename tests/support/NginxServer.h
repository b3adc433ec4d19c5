#pragma once

#include "support/BackgroundProcess.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lumbera::test {

// nginx serving one folder on a free loopback port, started by the test as the current user: its
// configuration, pid file, logs and temp folders all live in a folder of the test, and it runs in the
// foreground as a single process (no system service, no worker processes). Stopped when the object goes.
class NginxServer {
public:
    // The nginx executable on PATH or in /usr/sbin, or none when it is not installed.
    static std::optional<std::filesystem::path> Find();
    // The configuration for serving `root` on 127.0.0.1:port with everything nginx writes below `workDir`.
    static std::string Config(const std::filesystem::path& root, const std::filesystem::path& workDir, int port);

    NginxServer(std::filesystem::path nginx, std::filesystem::path root, std::filesystem::path workDir);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts it on a free port and waits until it accepts connections; false, with why, when it cannot.
    bool Start(std::string& why);
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/"
    std::string Url() const;
    // The request lines logged so far ("GET /Android/md5files.txt HTTP/1.1 200"), one per line.
    std::string AccessLog() const;

private:
    std::filesystem::path nginx_, root_, workDir_;
    int port_ = 0;
    std::unique_ptr<BackgroundProcess> process_;
};

} // namespace lumbera::test
