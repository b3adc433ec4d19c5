/*
 * Sends SDL's mixed output to a raw file and measures the sound in it. The constructor sets
 * process-wide environment variables, so the object must exist before the audio output opens, and
 * the destructor removes them. Samples() and Frames() look at the growing file afresh on each
 * call; Rms() and Bursts() work on samples already taken and count positions in stereo frames, two
 * samples each.
 */
#include "support/DiskAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace lumbera::test {

namespace {

constexpr size_t kWindowFrames = 441; // 10 ms at 44.1 kHz
constexpr int kSilentBelow = 64;      // peak of a window that counts as silence

} // namespace

DiskAudio::DiskAudio() : file_(dir_.Path() / "mixed.raw") {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
}

DiskAudio::~DiskAudio() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

std::vector<int16_t> DiskAudio::Samples() const {
    std::ifstream in(file_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Halving drops an odd last byte, which a read may catch while the driver is still writing:
    // 4001 bytes give 2000 samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

size_t DiskAudio::Frames() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(file_, error);
    // One frame is two 16-bit samples, so 4 bytes. A file that does not exist yet counts as no
    // frames.
    return error ? 0 : size_t(size) / 4;
}

bool DiskAudio::WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The driver's thread writes in real time; there is nothing to step meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool DiskAudio::WaitForMoreFrames(size_t frames) const {
    const size_t target = Frames() + frames;
    return WaitUntil([&] { return Frames() >= target; });
}

double DiskAudio::Rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
    to = std::min(to, samples.size() / 2);
    // An empty range, also one that lies past the end after the clamp, returns here and never
    // divides by zero.
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from * 2; i < to * 2; ++i) sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double((to - from) * 2));
}

std::vector<DiskAudio::Burst> DiskAudio::Bursts(const std::vector<int16_t>& samples, size_t from) {
    std::vector<Burst> bursts;
    const size_t frames = samples.size() / 2;
    bool open = false;
    double sum = 0;
    size_t counted = 0;
    // Measures full windows only: 1000 frames from 0 give windows at 0 and 441, and the last 118
    // frames are left out.
    for (size_t w = from; w + kWindowFrames <= frames; w += kWindowFrames) {
        int peak = 0;
        double windowSum = 0;
        for (size_t i = w * 2; i < (w + kWindowFrames) * 2; ++i) {
            peak = std::max(peak, std::abs(int(samples[i])));
            windowSum += double(samples[i]) * double(samples[i]);
        }
        if (peak >= kSilentBelow) {
            if (!open) bursts.push_back({w, w, 0});
            open = true;
            bursts.back().end = w + kWindowFrames;
            sum += windowSum;
            counted += kWindowFrames * 2;
            // The sum runs over the whole burst, so this is its overall loudness and not that of
            // the latest window. A single quiet window ends the burst and clears the sum.
            bursts.back().rms = std::sqrt(sum / double(counted));
        } else {
            open = false;
            sum = 0;
            counted = 0;
        }
    }
    return bursts;
}

} // namespace lumbera::test
