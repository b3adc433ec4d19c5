#pragma once

#include "platform_if/AudioOutput.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumbera {

// Audio output through SDL2's audio device and SDL2_mixer: effects decoded whole into memory and mixed on
// the mixer's channels (as many as are needed), music streamed from a copy of its bytes on the mixer's one
// music stream. Output is 44.1 kHz, 16-bit, stereo. One per process (the mixer is a single device).
class SdlMixerAudio : public IAudioOutput {
public:
    // Null, with why in `error`, when the device does not open (no driver, no device, a bad SDL_AUDIODRIVER).
    static std::unique_ptr<SdlMixerAudio> Open(std::string& error);
    // Only Open makes one, once the device is open: the tag is Open's alone.
    struct OpenedTag {
    private:
        friend class SdlMixerAudio;
        OpenedTag() = default;
    };
    explicit SdlMixerAudio(OpenedTag);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;

    bool DeviceOpen() const override { return true; }
    SoundDecodeResult Decode(std::span<const char> bytes, SoundUse use) override;
    void Release(SoundId sound) override;
    VoiceId OpenVoice(bool music) override;
    void CloseVoice(VoiceId voice) override;
    void Play(VoiceId voice, SoundId sound, bool loop) override;
    void PlayOneShot(VoiceId voice, SoundId sound, float volumeScale) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;

private:
    struct Sound;
    struct Voice {
        bool music = false;
        float volume = 1.0f;
        int mainChannel = -1; // the mixer channel of the main effect sound
    };
    // Who started what a mixer channel plays (the channel may have ended since).
    struct ChannelUse {
        VoiceId voice = 0;
        bool main = false;
        float scale = 1.0f;
    };

    // A free mixer channel playing the sound once or looping; -1 when the mixer refuses.
    int StartChannel(Sound& sound, int loops, VoiceId voice, bool main, float scale);
    bool Owns(int channel, VoiceId voice) const;
    template <class F> void ForEachChannelOf(VoiceId voice, F&& fn) const;
    void ApplyVolume(int channel) const;

    std::unordered_map<SoundId, std::unique_ptr<Sound>> sounds_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<ChannelUse> channels_;
    SoundId lastSound_ = 0;
    VoiceId lastVoice_ = 0;
    VoiceId musicOwner_ = 0;
};

// The device's output, else the silent one; `note` then says why in one line ("no audio device: the device
// does not open (...); running silently").
std::unique_ptr<IAudioOutput> OpenAudioOutput(std::string& note);

} // namespace lumbera
