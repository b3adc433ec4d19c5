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
    const auto fail = [&](const std::string& why) {
        engine.GetLog().Error("Cannot save file " + Quoted(filepath) + ": " + why);
    };
    // The system would stop the name at the NUL and write some other file.
    if (filepath.find('\0') != std::string::npos) return fail("the path holds a NUL character");
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(filepath.c_str(), "wb"));
    if (!file) return fail(Reason(errno));
    if (!bytes->empty() && std::fwrite(bytes->data(), 1, bytes->size(), file.get()) != bytes->size())
        return fail(Reason(errno));
    if (std::fflush(file.get()) != 0) return fail(Reason(errno));
    // fclose reports what the flush could not (a full disk on a network file system).
    if (std::fclose(file.release()) != 0) return fail(Reason(errno));
}

} // namespace lumbera
