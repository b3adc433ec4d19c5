#pragma once

#include "backends/CurlHttpClient.h"
#include "engine/core/ManualWorkers.h"
#include "engine/scene/Engine.h"
#include "platform_if/CrashReporter.h"
#include "script/state/ScriptHost.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumbera::test {

// Remembers what the shell told the crash-report client.
class RecordingCrashReporter : public ICrashReporter {
public:
    bool Init(std::string_view appId, std::string_view appKey) override {
        initialised = IsValidCrashAppId(appId) && IsValidCrashAppKey(appKey);
        return initialised;
    }
    bool EnableUncaughtErrorHandler() override {
        enabled = initialised;
        return enabled;
    }
    void SetDeviceId(std::string_view id) override { deviceId = id; }
    void SetDefaultConfig(std::string_view channel, std::string_view version, std::string_view build,
                          std::string_view user, std::string_view model) override {
        config = {std::string(channel), std::string(version), std::string(build), std::string(user),
                  std::string(model)};
    }
    CrashReportResult ReportUncaught(std::string_view text) override {
        reports.emplace_back(text);
        CrashReportResult written;
        written.status = CrashReportStatus::Written;
        return written;
    }

    bool initialised = false;
    bool enabled = false;
    std::string deviceId;
    std::vector<std::string> config;
    std::vector<std::string> reports;
};

// An engine with a package folder on disk, the script API registered and the shell's services wired: paths and
// configuration, the desktop HTTP client, a crash reporter that records, and workers the test steps by hand
// (Frame runs what they hold, then one frame). Scripts are written into the package's Resources/Lua/ (or the
// download folder) per test.
class CoreFixture : public ::testing::Test {
protected:
    CoreFixture();

    // Writes a built-in script (Resources/Lua/<name>).
    void Script(const std::string& name, const std::string& text) { package.Write("Resources/Lua/" + name, text); }
    // Writes a downloaded script (the download folder's Lua folder).
    void DownloadedScript(const std::string& name, const std::string& text);
    // Runs Lua in the current state and returns the global `name` as text (tostring), or nullopt when nil.
    std::optional<std::string> Global(const std::string& name);
    void Lua(const std::string& code);
    // The message of the script error that running code raises (without the traceback); empty when it runs
    // through.
    std::string ErrorOf(const std::string& code);
    script::ScriptState* State();
    // One frame of a world whose background work is instant: the work waiting now ends, and its results come
    // in at the start of the frame. An asynchronous bundle open without dependencies ends in the first frame
    // after it starts.
    void Frame() {
        workers->RunAll();
        engine.Step(0.02);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Runs the engine's queued events (a frame after each batch) until `done` holds, waiting for events from
    // other threads such as a loopback server's answers; false when it still does not hold after 20 s.
    bool RunUntil(const std::function<bool()>& done);

    TempDir package;
    TempDir data;
    // The backends outlive the engine.
    RecordingCrashReporter crash;
    // Its events go to the engine's queue; the fixture starts no transfer, so none comes after the engine.
    CurlHttpClient http{[this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); }};
    Engine engine;
    LogCapture log{engine.GetLog()};
    ManualWorkers* workers = nullptr; // the engine's
};

} // namespace lumbera::test
