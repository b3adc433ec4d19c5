#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace lumbera::test {

// A program running beside the test (no shell), its stdout and stderr collected in files, for tests that act
// on it while it runs. Killed when the object goes, if it still runs.
class BackgroundProcess {
public:
    // env: NAME=VALUE to set and NAME alone to unset, over the test's environment.
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& outputDir, const std::vector<std::string>& env = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    std::string Out() const;
    std::string Err() const;
    // Waits until stdout holds text; false when the time ran out or the program ended without it.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // The exit status (128 + signal), or none when it still runs after the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    bool Reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path out_, err_;
};

// Polls until the check holds or the time runs out; the check's last answer.
template <class Check> bool WaitUntil(Check check, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() >= end) return check();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace lumbera::test
