#pragma once

#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lumbera::test {

// A loopback update server for the hot update's tests: files by URL path, with faults to inject per path.
// Paths are below the root without a leading "/" ("Android/md5files.txt").
class UpdateServer : public LoopbackHttpServer {
public:
    enum class Fault {
        None,
        DropMidBody, // announces the whole length, sends half, closes the connection
        Stall,       // sends half, then nothing until Release() or the server stops
        Chunked,     // the whole body in chunks, with no announced length
    };

    UpdateServer();
    ~UpdateServer() { Stop(); }
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // "http://127.0.0.1:<port>/": what UpdateUrl holds.
    std::string BaseUrl() const;
    // Replaces what is at the path (and clears its fault).
    void Put(const std::string& path, std::string body, int status = 200);
    void Remove(const std::string& path);
    void SetFault(const std::string& path, Fault fault);

    // The list "Android/md5files.txt" of `version` and, for each file, its zipped copy below
    // "Android/StreamingAssets/" (extension changed to zip). Returns the list text.
    std::string Publish(const std::string& version, const std::map<std::string, std::string>& files);
    // The zipped copy of one file only, holding `entries` (name -> bytes).
    void PutZip(const std::string& relativePath, const std::map<std::string, std::string>& entries);

    // Requests made so far, in order.
    std::vector<std::string> Requests() const;
    int RequestsOf(const std::string& path) const;
    // Waits until `path` has been asked for `count` times; false when the time runs out.
    bool WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout);

private:
    struct Resource {
        std::string body;
        int status = 200;
        Fault fault = Fault::None;
    };

    mutable std::mutex mutex_;
    std::condition_variable cv_; // a request came
    std::map<std::string, Resource> files_;
    std::vector<std::string> requests_;
};

// A zip archive of the entries, as bytes.
std::string ZipBytes(const std::map<std::string, std::string>& entries);

} // namespace lumbera::test
