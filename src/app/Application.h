#pragma once

#include "app/RunOptions.h"
#include "core/AppConfig.h"

#include <memory>
#include <string>

namespace lumbera {

class BeastWebSockets;
class DesktopCrashReporter;
class DesktopHostActivity;
class DesktopHostLink;
class DesktopScreenKeyboard;
class CurlHttpClient;
class DesktopWindow;
class Engine;
class QuestionAnswerer;
class Screenshots;

// The desktop client: one engine with the desktop backends wired in, the first scene made, frames run.
class Application {
public:
    Application(RunOptions options, AppConfig config);
    ~Application();

    // Builds the engine and the first scene; false (with error set) when the package cannot be used.
    bool Init(std::string& error);
    // Runs frames until quit; returns the process exit status.
    int Run();

    Engine& GetEngine() { return *engine_; }
    DesktopHostActivity& Host() { return *host_; }

    static std::string DefaultDataDir(const std::string& packageDir);

private:
    RunOptions options_;
    AppConfig config_;
    std::unique_ptr<DesktopHostActivity> host_;
    std::unique_ptr<DesktopHostLink> hostLink_; // goes before the engine and the host
    std::unique_ptr<DesktopCrashReporter> crash_;
    std::unique_ptr<CurlHttpClient> http_;
    std::unique_ptr<BeastWebSockets> webSockets_;
    std::unique_ptr<DesktopScreenKeyboard> keyboard_;
    std::unique_ptr<DesktopWindow> window_;    // outlives the drawing that shows frames in it
    std::unique_ptr<Screenshots> screenshots_; // holds the drawing device the engine is wired to
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<QuestionAnswerer> answerer_; // a frame system of the engine: goes before it
};

} // namespace lumbera
