#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace lumbera {

enum class CrashReportStatus {
    Written,  // the report was stored
    Disabled, // not initialised or the handler is not enabled: nothing to do
    Failed,   // the report could not be stored; `error` says why
    Repeated, // the same error was already reported in this run; `location` is that report
};

struct CrashReportResult {
    CrashReportStatus status = CrashReportStatus::Disabled;
    std::string error{};    // why it was not stored, when failed
    std::string location{}; // where it went, when written
};

// The crash-report service client. Implementations throw nothing.
class ICrashReporter {
public:
    virtual ~ICrashReporter() = default;

    // False (and not initialised) when the id or key is malformed; see IsValidCrashAppId/Key.
    virtual bool Init(std::string_view appId, std::string_view appKey) = 0;
    // Turns reporting of uncaught errors on (and, where the platform has them, of fatal signals). False when
    // not initialised: then nothing is reported.
    virtual bool EnableUncaughtErrorHandler() = 0;
    virtual void SetDeviceId(std::string_view deviceId) = 0;
    virtual void SetDefaultConfig(std::string_view channel, std::string_view version, std::string_view buildNumber,
                                  std::string_view user, std::string_view model) = 0;
    // Called by the shell for every uncaught error once the handler is enabled.
    virtual CrashReportResult ReportUncaught(std::string_view text) = 0;
};

namespace crash_detail {
inline bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
} // namespace crash_detail

// The application id: 10 lower-case hexadecimal characters.
inline bool IsValidCrashAppId(std::string_view id) {
    return id.size() == 10 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The application key: a UUID in its 36-character text form (8-4-4-4-12 hexadecimal digits).
inline bool IsValidCrashAppKey(std::string_view key) {
    if (key.size() != 36) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? key[i] != '-' : !crash_detail::IsHex(key[i])) return false;
    }
    return true;
}

} // namespace lumbera
