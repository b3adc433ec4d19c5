// One-shot start latency in mixed frames: from the call to the first sounding frame the mixer makes, through
// an engine audio source against the bare mixer playing the same decoded tone. Runs on SDL's file-writing
// driver into /dev/null, so no device is needed.
#include "backends/SdlMixerAudio.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Services.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "support/ToneWav.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace lumbera {
namespace {

// Counts what the mixer makes (on its thread) and notes the first sounding frame after a mark.
struct MixWatch {
    std::atomic<uint64_t> mixed{0};
    std::atomic<uint64_t> firstSound{0}; // 0 until heard after the mark
    std::atomic<bool> armed{false};

    static void PostMix(void* self, Uint8* stream, int len) {
        auto* w = static_cast<MixWatch*>(self);
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        // Four bytes make one frame, two interleaved 16-bit samples, so the device has to be open
        // as 16-bit stereo for the counts to hold.
        const int frames = len / 4;
        const uint64_t base = w->mixed.load();
        if (w->armed.load()) {
            for (int i = 0; i < frames; ++i)
                if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
                    // Stored one too high so that 0 can mean "nothing heard": with base 1024 and i
                    // 10 it holds 1035, and Measure, having marked 1024, returns 10.
                    w->firstSound.store(base + uint64_t(i) + 1);
                    w->armed.store(false);
                    break;
                }
        }
        // Advanced only after the scan, so during a callback the count is still the position of
        // the buffer's first frame.
        w->mixed.store(base + uint64_t(frames));
    }

    // Frames mixed from the start to the first sounding one.
    template <class F> double Measure(F&& start) {
        // Cleared before arming, because a clear after it could wipe out a position the mixer
        // thread had just stored and leave the wait below without an end. The callable must lead
        // to a non-zero sample, as nothing else ends that wait.
        firstSound.store(0);
        // Read before arming, so the mark is never later than the start of the buffer that hears
        // the sound and the unsigned subtraction cannot wrap.
        const uint64_t at = mixed.load();
        armed.store(true);
        start();
        while (firstSound.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        return double(firstSound.load() - 1 - at);
    }
};

struct Rig {
    Rig() {
        // SDL reads these variables when its audio starts, so they must be set before Open; the 1
        // overrides values already in the environment.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        std::string error;
        audio = SdlMixerAudio::Open(error);
        if (!audio) {
            std::fprintf(stderr, "bench_audio: %s\n", error.c_str());
            std::exit(1);
        }
        // The hook sees the final mix, so both benchmarks are measured at the same point. It keeps
        // the address of watch, so the rig must stay where it is.
        Mix_SetPostMix(&MixWatch::PostMix, &watch);
    }
    // Unhooks before the members go, so the mixer thread cannot call into a destroyed watch.
    ~Rig() { Mix_SetPostMix(nullptr, nullptr); }
    MixWatch watch;
    std::unique_ptr<SdlMixerAudio> audio;
    const std::string tone = test::ToneWav(0.02);
};

void BareMixerPlayChannel(benchmark::State& state, Rig& rig) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(rig.tone.data(), int(rig.tone.size())), 1);
    double total = 0;
    for (auto _ : state) {
        total += rig.watch.Measure([&] { Mix_PlayChannel(-1, chunk, 0); });
        // Silences the tone before the next mark; its remainder would otherwise count as the next
        // start's first sound.
        Mix_HaltChannel(-1);
    }
    state.counters["latency_frames"] = total / double(state.iterations());
    Mix_FreeChunk(chunk);
}

void AudioSourcePlayOneShot(benchmark::State& state, Rig& rig) {
    auto engine = std::make_unique<Engine>();
    engine->GetServices().audio.Wire(*rig.audio);
    auto* clip = engine->CreateAsset<AudioClip>("tone", "tone.wav", rig.tone);
    auto* source = engine->CreateObject("Source")->AddComponent<AudioSource>();
    source->PlayOneShot(clip, 1.0f); // decoded once, as in play
    // Ends the warm-up shot so that the first measurement does not hear it.
    source->Stop();
    double total = 0;
    for (auto _ : state) {
        total += rig.watch.Measure([&] { source->PlayOneShot(clip, 1.0f); });
        source->Stop();
    }
    state.counters["latency_frames"] = total / double(state.iterations());
}

class LatencyReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keyed by the bare function name, without the iteration and real-time suffixes of the
        // printed name, so PrintSummary can look up the registered names. A later run of the same
        // benchmark replaces the earlier value.
        for (const Run& run : runs)
            if (auto it = run.counters.find("latency_frames"); it != run.counters.end())
                latency_[run.run_name.function_name] = it->second.value;
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintSummary() const {
        auto bare = latency_.find("BM_BareMixerPlayChannel");
        auto ours = latency_.find("BM_AudioSourcePlayOneShot");
        if (bare == latency_.end() || ours == latency_.end() || bare->second <= 0) return;
        std::printf("one-shot start latency: %.0f mixed frames through AudioSource vs %.0f for the bare mixer "
                    "(ratio %.2f)\n",
                    ours->second, bare->second, ours->second / bare->second);
    }

private:
    std::map<std::string, double> latency_;
};

} // namespace
} // namespace lumbera

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    lumbera::Rig rig; // the mixer is one device per process
    // std::ref hands both benchmarks the one rig, which cannot be copied. Real time is used
    // because the measuring thread mostly sleeps while the mixer works.
    benchmark::RegisterBenchmark("BM_BareMixerPlayChannel", lumbera::BareMixerPlayChannel, std::ref(rig))
        ->Iterations(40)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_AudioSourcePlayOneShot", lumbera::AudioSourcePlayOneShot, std::ref(rig))
        ->Iterations(40)
        ->UseRealTime();
    lumbera::LatencyReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
