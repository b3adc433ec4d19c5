#pragma once

#include <stdexcept>
#include <string>

namespace lumbera {

// A fault in the content being packed (bad template, unknown dependency, cycle, unreadable file). The message
// is the one line the user sees; `lumbera pack` turns it into status 1.
class PackError : public std::runtime_error {
public:
    explicit PackError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace lumbera
