#pragma once

#include <string>
#include <vector>

namespace lumbera::test {

struct ProcessResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), capturing stdout and stderr.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);
// The same with extra environment entries ("NAME=value"), each replacing the inherited one of that name.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv);

} // namespace lumbera::test
