#pragma once

#include <string>

// What the update window's list and file downloads share: which answers count and how a failed one reads.
namespace lumbera::check_update {

inline bool Succeeded(int status) { return status >= 200 && status < 300; }

// "下载错误:{0} (Code:{1})"
inline std::string DownloadError(const std::string& message, int code) {
    return "下载错误:" + message + " (Code:" + std::to_string(code) + ")";
}

} // namespace lumbera::check_update
