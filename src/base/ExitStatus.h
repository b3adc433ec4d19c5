#pragma once

namespace lumbera {

// The exit status of a command given a command line it cannot use (unknown option, missing value, unusable
// package), as other command-line tools end.
inline constexpr int kUsageError = 2;

} // namespace lumbera
