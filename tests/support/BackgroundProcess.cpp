/*
 * Starts a program with posix_spawn, sends its output to two files and lets a test poll for text
 * or for the end of the program. The constructor spawns, the waiting methods read the files and
 * call Reap, and Reap collects the exit status once and keeps it in status_. That stored status
 * tells the others, the destructor included, that the process id is no longer theirs to use.
 */
#include "support/BackgroundProcess.h"

#include "base/FileRead.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace lumbera::test {

namespace {

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        // Comparing with the "=" included keeps PATH from matching PATHEXT. Entries added by
        // earlier changes are removed too, so the last change to a name wins.
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    return env;
}

} // namespace

BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& outputDir, const std::vector<std::string>& env)
    : out_(outputDir / "stdout.txt"), err_(outputDir / "stderr.txt") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The directory must exist already, as O_CREAT makes the file but not its parents. O_TRUNC
    // drops the output of an earlier run.
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // envp points into these strings, so they must stay unchanged until the spawn returns.
    std::vector<std::string> envText = Environment(env);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The program is taken as a path, not looked up in PATH. On failure pid_ stays -1 and
    // Started() is false.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProcess::~BackgroundProcess() {
    // A collected process id may already belong to another process, so it must not be signalled.
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGKILL);
    Reap(true);
}

std::string BackgroundProcess::Out() const { return ReadWholeFile(out_).value_or(""); }
std::string BackgroundProcess::Err() const { return ReadWholeFile(err_).value_or(""); }

bool BackgroundProcess::Reap(bool block) {
    if (status_) return true;
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return false;
    // Exit code 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool BackgroundProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    bool found = false;
    WaitUntil(
        [&] {
            found = Out().find(text) != std::string::npos;
            return found || Reap(false);
        },
        timeout);
    // The program may write the text and end between the read and the Reap above, so the file is
    // read once more.
    return found || Out().find(text) != std::string::npos;
}

std::optional<int> BackgroundProcess::Wait(std::chrono::milliseconds timeout) {
    WaitUntil([&] { return Reap(false); }, timeout);
    return status_;
}

} // namespace lumbera::test
