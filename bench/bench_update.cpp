// The hot update of many small files over loopback, against the bare transfers of the same archives one after
// another through the same HTTP client (the baseline): what the screen adds per file (streaming to tmp.zip,
// unpacking, the digest, the rename, the list rewrite) as a ratio of the network's own cost.
#include "BenchClient.h"
#include "app/ScriptApis.h"
#include "app/ShellComponents.h"
#include "backends/CurlHttpClient.h"
#include "backends/DesktopCrashReporter.h"
#include "base/Md5.h"
#include "base/UpdateList.h"
#include "content/ContentSetup.h"
#include "core/AppConfig.h"
#include "core/AppPaths.h"
#include "core/GameMgr.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/ManualWorkers.h"
#include "engine/scene/Engine.h"
#include "tools/BundleWriter.h"
#include "tools/ZipWriter.h"
#include "ui/UICheckUpdate.h"
#include "ui/UIMessageBox.h"
#include "ui/UiRoot.h"
#include "ui/WindowMgr.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

namespace lumbera::bench {
namespace {

constexpr int kFiles = 1000;

// The update server: a list of kFiles small files and their archives, kept connections.
struct Server {
    Server(const fs::path& scratch) {
        std::map<std::string, std::string> digests;
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = "f/" + std::to_string(i) + ".txt";
            const std::string bytes = "file " + std::to_string(i) + std::string(200, 'x');
            digests[path] = Md5Hex(bytes);
            ZipWriter zip;
            zip.Add(std::to_string(i) + ".txt", bytes);
            std::string error;
            if (!zip.Write(scratch / "z.zip", error)) throw std::runtime_error(error);
            std::ifstream in(scratch / "z.zip", std::ios::binary);
            files["Android/StreamingAssets/" + ZippedPath(path)] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        files["Android/md5files.txt"] = WriteUpdateList("1.05", digests);
        server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.matches[1]);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        // Headers and body go in separate writes; without this, delayed acknowledgements stall each response.
        server.set_tcp_nodelay(true);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Server() {
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    std::map<std::string, std::string> files;
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// The server, made before the client that names it.
struct ServerFirst {
    ServerFirst() {
        std::random_device rd;
        const fs::path scratch = fs::temp_directory_path() / ("lumbera-bench-update-zip-" + std::to_string(rd()));
        fs::create_directories(scratch);
        server = std::make_unique<Server>(scratch);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    std::unique_ptr<Server> server;
};

// A client with a package whose configuration names the server.
struct Rig : ServerFirst, BenchClient {
    // The server is a base made first, so its address is there for the package.
    Rig() : BenchClient("update", [url = server->Url()](BenchClient& c) { SetUp(c, url); }) {}
    ~Rig() {
        // The transfers are over; the server goes before the client keeps no connection it waits for.
        server.reset();
    }

    // As the main loop on the real clock: events run as they come, frames every 1/60 s, until done holds.
    void Until(const std::function<bool()>& done) {
        auto nextFrame = MainThreadQueue::Clock::now();
        while (!done()) {
            while (!done() && engine.Queue().WaitUntil(nextFrame)) engine.DeliverQueuedEvents();
            if (done()) break;
            engine.Step(1.0 / 60);
            nextFrame = MainThreadQueue::Clock::now() + std::chrono::microseconds(16667);
        }
    }

    // A client with a valid local list naming none of the files.
    void Reset() {
        std::error_code ec;
        const fs::path downloads = root / "data/Downloads/StreamingAssets";
        fs::remove_all(downloads, ec);
        WriteFile(downloads / "md5files.txt", "1.05\n");
    }

private:
    static void SetUp(BenchClient& c, const std::string& url) {
        c.Config().appVersion = "1.05";
        const fs::path lua = c.Lua();
        WriteFile(lua / "Main.lua", "function Main() end");
        WriteFile(lua / "Global/LGameMgr.lua", "local t = {}\nfunction t.Start() end\nreturn t\n");
        WriteFile(lua / "Net/HttpConfig.lua", "UpdateUrl = '" + url + "'\n");
        BundleWriter manifest(std::string(BundleManifest::kBundleName));
        manifest.AddManifest(BundleManifestData{{}, {}});
        std::string error;
        if (!manifest.Write(c.package / "StreamingAssets" / BundleManifest::kBundleName, error))
            throw std::runtime_error(error);
    }
};

void BM_UpdateManySmallFiles(benchmark::State& state) {
    Rig rig;
    WindowMgr& windows = WindowMgr::Instance(rig.engine);
    for (auto _ : state) {
        state.PauseTiming();
        rig.Reset();
        Ref<UICheckUpdate> screen(Cast<UICheckUpdate>(windows.CreateUIByName("UICheckUpdate", true)));
        rig.engine.Step(0.016);
        UIMessageBox* box = nullptr;
        rig.Until([&] {
            for (const auto& open : windows.m_UIOpening)
                if (auto* b = Cast<UIMessageBox>(open.window.Get()); b && !b->m_destroy) box = b;
            return box != nullptr;
        });
        state.ResumeTiming();
        box->OnClickSureBtn();
        rig.Until([&] { return !screen.Alive(); });
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_UpdateManySmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same archives fetched one after another, each started from the previous one's completion.
void BM_BareTransfersOfTheSameArchives(benchmark::State& state) {
    Rig rig;
    std::vector<std::string> urls;
    for (const auto& [path, body] : rig.server->files)
        if (path.starts_with("Android/StreamingAssets/")) urls.push_back(rig.server->Url() + path);
    for (auto _ : state) {
        size_t next = 0;
        size_t bytes = 0;
        std::function<void()> fetch = [&] {
            HttpRequestCallbacks c;
            c.onBody = [&](std::string_view f) { bytes += f.size(); };
            c.onComplete = [&] {
                if (++next < urls.size()) fetch();
            };
            c.onError = [&](const HttpError&) { next = urls.size(); };
            rig.http.Get(urls[next], std::move(c));
        };
        fetch();
        rig.Until([&] { return next >= urls.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BareTransfersOfTheSameArchives)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
} // namespace lumbera::bench

BENCHMARK_MAIN();
