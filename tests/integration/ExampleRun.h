#pragma once

#include "backends/PngJpegImageCodec.h"
#include "base/FileRead.h"
#include "integration/RunOutput.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

// Example packages run headless as a content team runs them, for the example tests.
namespace lumbera::test {

// What a headless run of an example printed, and its last frame when it could draw.
struct ExampleRun {
    ProcessResult result;
    PixelImage image;
    bool drawn = false;
};

// Runs the package for some frames at 30 a second with seed 1 on a fresh data folder, the last frame kept.
inline ExampleRun RunExample(const std::filesystem::path& package, int frames,
                             const std::vector<std::string>& env = {}) {
    TempDir data;
    const auto shot = data.Path() / "last-frame.png";
    ExampleRun run;
    run.result = RunProcess(LumberaExe().string(),
                            {"run", package.string(), "--data-dir", data.Path().string(), "--fixed-dt", "0.033333",
                             "--frames", std::to_string(frames), "--seed", "1", "--screenshot", shot.string()},
                            env);
    if (run.result.err.find(kUndrawn) != std::string::npos) return run;
    if (auto bytes = ReadWholeFile(shot)) {
        run.image =
            PngJpegImageCodec().Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())).image;
        run.drawn = run.image.width == kExampleWidth && run.image.height == kExampleHeight;
    }
    return run;
}

// An example of examples/ copied into a temporary folder and packed there, so a test never writes the source tree.
class PackedExampleCopy {
public:
    explicit PackedExampleCopy(const std::string& example) {
        std::filesystem::copy(SourceDir() / "examples" / example, folder_.Path(),
                              std::filesystem::copy_options::recursive);
        pack_ = RunProcess(LumberaExe().string(), {"pack", (folder_.Path() / "content").string(),
                                                   (folder_.Path() / "StreamingAssets").string()});
    }
    const std::filesystem::path& Path() const { return folder_.Path(); }
    // The pack command's result: status 0 when the content packed.
    const ProcessResult& Pack() const { return pack_; }
    ExampleRun Run(int frames, const std::vector<std::string>& env = {}) const {
        return RunExample(folder_.Path(), frames, env);
    }

private:
    TempDir folder_;
    ProcessResult pack_;
};

// The lines of out that start with prefix, in order, the prefix cut off.
inline std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    return lines;
}

} // namespace lumbera::test
