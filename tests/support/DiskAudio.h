#pragma once

#include "support/TestPaths.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace lumbera::test {

// Points SDL's file-writing audio driver at a file of its own while it lives (set before the audio output
// opens), so a test hears what was mixed: 16-bit stereo samples, written about as fast as they would play.
class DiskAudio {
public:
    DiskAudio();
    ~DiskAudio();
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // A run of sound between silences, in stereo frames of the file, and its loudness (root mean square).
    struct Burst {
        size_t begin = 0;
        size_t end = 0;
        double rms = 0;
    };

    std::vector<int16_t> Samples() const;
    // Stereo frames written so far.
    size_t Frames() const;
    // Waits (up to 5 s of real time) until `frames` more frames than now have been written; false when the driver
    // stops writing.
    bool WaitForMoreFrames(size_t frames) const;
    // Waits (up to 5 s) until `done` holds; false when it does not.
    static bool WaitUntil(const std::function<bool()>& done);
    // Root mean square of the samples of frames [from, to).
    static double Rms(const std::vector<int16_t>& samples, size_t from, size_t to);
    // The sounding runs of the samples from frame `from` on, measured over 10 ms windows.
    static std::vector<Burst> Bursts(const std::vector<int16_t>& samples, size_t from = 0);

private:
    TempDir dir_;
    std::filesystem::path file_;
};

} // namespace lumbera::test
