#pragma once

#include "platform_if/CrashReporter.h"

namespace lumbera {

// Crash reporting switched off: arguments are still checked so a bad configuration shows, nothing is stored.
class NullCrashReporter : public ICrashReporter {
public:
    bool Init(std::string_view appId, std::string_view appKey) override {
        initialised_ = IsValidCrashAppId(appId) && IsValidCrashAppKey(appKey);
        return initialised_;
    }
    bool EnableUncaughtErrorHandler() override { return initialised_; }
    void SetDeviceId(std::string_view) override {}
    void SetDefaultConfig(std::string_view, std::string_view, std::string_view, std::string_view,
                          std::string_view) override {}
    CrashReportResult ReportUncaught(std::string_view) override { return {}; }

private:
    bool initialised_ = false;
};

} // namespace lumbera
