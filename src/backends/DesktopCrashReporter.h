#pragma once

#include "platform_if/CrashReporter.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumbera {

// Crash reports as text files in a directory: one per uncaught error, and one per fatal signal once the handler
// is enabled. A report holds the app id, device id, default configuration, the time and the error; never the
// app key. The fatal-signal handler is given back when the reporter goes.
class DesktopCrashReporter : public ICrashReporter {
public:
    explicit DesktopCrashReporter(std::filesystem::path reportsDir);
    ~DesktopCrashReporter() override;
    DesktopCrashReporter(const DesktopCrashReporter&) = delete;
    DesktopCrashReporter& operator=(const DesktopCrashReporter&) = delete;

    bool Init(std::string_view appId, std::string_view appKey) override;
    bool EnableUncaughtErrorHandler() override;
    void SetDeviceId(std::string_view deviceId) override;
    void SetDefaultConfig(std::string_view channel, std::string_view version, std::string_view buildNumber,
                          std::string_view user, std::string_view model) override;
    CrashReportResult ReportUncaught(std::string_view text) override;

    bool Initialised() const { return initialised_; }
    bool Enabled() const { return enabled_; }
    // False when the fatal-signal handler could not be set up (e.g. a reports path too long for its buffer);
    // uncaught errors are still reported then.
    bool FatalSignalHandlerInstalled() const { return signalHandler_; }
    const std::filesystem::path& ReportsDir() const { return dir_; }

private:
    struct DefaultConfig {
        std::string channel, version, buildNumber, user, model;
    };

    // Everything of a report before its time line; also handed to the fatal-signal handler in advance.
    std::string Header() const;
    void HeaderChanged();
    void Disable();

    std::filesystem::path dir_;
    std::string appId_;
    std::string deviceId_;
    DefaultConfig config_;
    bool initialised_ = false;
    bool enabled_ = false;
    bool signalHandler_ = false;
    unsigned nextNumber_ = 1;
    // An error that repeats every frame is one report, not thousands of files.
    std::unordered_map<std::string, std::string> reported_;
};

} // namespace lumbera
