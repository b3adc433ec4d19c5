/*
 * Serves files from a map over loopback HTTP and logs each GET request, so tests can script what
 * an update client downloads and check what it asked for. The handler runs on the server's side
 * while tests change the map and read the log, so mutex_ guards both, and cv_ wakes
 * WaitForRequests. Publish builds a whole release from plain files through PutZip and Put.
 */
#include "support/UpdateServer.h"

#include "base/Md5.h"
#include "base/UpdateList.h"
#include "support/TestPaths.h"
#include "tools/ZipWriter.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lumbera::test {

// The archive takes a detour through a file in a TempDir. The stream is declared after dir, so it
// closes before the directory is removed.
std::string ZipBytes(const std::map<std::string, std::string>& entries) {
    ZipWriter writer;
    for (const auto& [name, bytes] : entries) writer.Add(name, bytes);
    TempDir dir;
    std::string error;
    if (!writer.Write(dir.Path() / "a.zip", error)) throw std::runtime_error(error);
    std::ifstream in(dir.Path() / "a.zip", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

UpdateServer::UpdateServer() {
    Routes().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.matches[1];
        Resource resource;
        {
            std::lock_guard lock(mutex_);
            // Logged before the lookup, so requests answered with 404 count too.
            requests_.push_back(path);
            auto it = files_.find(path);
            if (it == files_.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                cv_.notify_all();
                return;
            }
            // A copy, so that the lock is not held while sending and a later Put or Remove leaves
            // this response alone.
            resource = it->second;
            cv_.notify_all();
        }
        res.status = resource.status;
        if (resource.fault == Fault::None) {
            res.set_content(resource.body, "application/octet-stream");
            return;
        }
        // Shared with the content provider, which is called after this handler has returned.
        auto body = std::make_shared<std::string>(std::move(resource.body));
        const Fault fault = resource.fault;
        if (fault == Fault::Chunked) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [body](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= body->size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 // A body of 10000 bytes goes out as 4096, 4096 and
                                                 // 1808; the call at offset 10000 then ends it.
                                                 const size_t n = std::min<size_t>(4096, body->size() - offset);
                                                 return sink.write(body->data() + offset, n);
                                             });
            return;
        }
        if (fault == Fault::Stall)
            SendThenStall(res, body->size(), body->substr(0, body->size() / 2));
        else
            SendThenDrop(res, body->size(), body->substr(0, body->size() / 2));
    });
    // One request per connection: a connection the client keeps would hold the server's stop for seconds.
    Routes().set_keep_alive_max_count(1);
    Start();
}

std::string UpdateServer::BaseUrl() const { return Url("/"); }

void UpdateServer::Put(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    files_[path] = Resource{std::move(body), status, Fault::None};
}

void UpdateServer::Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
}

void UpdateServer::SetFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    // On a path with no entry this creates an empty one with status 200. Put resets the fault, so
    // call SetFault after it.
    files_[path].fault = fault;
}

std::string UpdateServer::Publish(const std::string& version, const std::map<std::string, std::string>& files) {
    std::map<std::string, std::string> digests;
    for (const auto& [path, bytes] : files) {
        // The digest is of the plain bytes, not of the zip.
        digests[path] = Md5Hex(bytes);
        // The entry is named by the last path component: "ui/a.txt" gives "a.txt". Without a
        // slash, npos + 1 wraps to 0 and the whole name is kept.
        PutZip(path, {{path.substr(path.rfind('/') + 1), bytes}});
    }
    std::string list = WriteUpdateList(version, digests);
    Put("Android/md5files.txt", list);
    return list;
}

void UpdateServer::PutZip(const std::string& relativePath, const std::map<std::string, std::string>& entries) {
    Put("Android/StreamingAssets/" + ZippedPath(relativePath), ZipBytes(entries));
}

std::vector<std::string> UpdateServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int UpdateServer::RequestsOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const std::string& r : requests_) n += r == path;
    return n;
}

bool UpdateServer::WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Counts from the server's start, so requests made before the call are included and it may
    // return at once.
    return cv_.wait_for(lock, timeout, [&] {
        int n = 0;
        for (const std::string& r : requests_) n += r == path;
        return n >= count;
    });
}

} // namespace lumbera::test
