#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumbera::script {

// A script raised an error inside a call the shell made. what() is "file:line: message" followed by
// "\nstack traceback:\n..." so the engine hook that catches it can log everything in one entry.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;

    // what() without the stack traceback.
    std::string_view Message() const {
        std::string_view text = what();
        return text.substr(0, text.find("\nstack traceback:"));
    }
};

} // namespace lumbera::script
