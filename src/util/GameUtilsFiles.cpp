#include "base/Quoted.h"
#include "engine/scene/Engine.h"
#include "util/GameUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lumbera {

namespace {

// Closes on every path, so a failed write never leaks the handle.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Reason(int error) { return error ? std::strerror(error) : "unknown error"; }

} // namespace

void GameUtils::SaveFileBytes(Engine& engine, const std::string& filepath,
                              const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes) return;
    const auto fail = [&](int error) {
        engine.GetLog().Error("Cannot save file " + Quoted(filepath) + ": " + Reason(error));
    };
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filepath.c_str(), "wb"));
    if (!file) return fail(errno);
    if (!bytes->empty() && std::fwrite(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return fail(errno);
    if (std::fflush(file.get()) != 0) return fail(errno);
    // fclose reports what the flush could not (a full disk on a network file system).
    if (std::fclose(file.release()) != 0) return fail(errno);
}

} // namespace lumbera
