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

} // namespace lumbera::test
