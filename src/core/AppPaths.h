#pragma once

#include <string>

namespace lumbera {

// Where the shell reads and writes: wired into the engine's services by the app before the root component
// starts.
struct AppPaths {
    static constexpr const char* kServiceName = "AppPaths";

    std::string packageDir;          // the application package (read-only)
    std::string writableDataDir;     // the writable per-application directory
    std::string applicationDataPath; // the package's data path (development scripts live below it)

    std::string PackageDataDir() const { return packageDir + "/StreamingAssets"; }
    std::string BuiltinResourcesDir() const { return packageDir + "/Resources"; }
    // The download folder; ends with "/".
    std::string DownloadDir() const { return writableDataDir + "/Downloads/StreamingAssets/"; }
};

} // namespace lumbera
