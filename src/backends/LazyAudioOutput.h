#pragma once

#include "platform_if/AudioOutput.h"

#include <functional>
#include <memory>
#include <string>

namespace lumbera {

// Opens the audio output on its first use, so a run that plays nothing never touches the audio device and a
// start never waits for one. When no device opens, the silent output stands in and `onNote` gets the one line
// that says why.
class LazyAudioOutput : public IAudioOutput {
public:
    explicit LazyAudioOutput(std::function<void(const std::string&)> onNote) : onNote_(std::move(onNote)) {}

    bool DeviceOpen() const override { return Out().DeviceOpen(); }
    SoundDecodeResult Decode(std::span<const char> bytes, SoundUse use) override { return Out().Decode(bytes, use); }
    void Release(SoundId sound) override {
        if (out_) out_->Release(sound);
    }
    VoiceId OpenVoice(bool music) override { return Out().OpenVoice(music); }
    void CloseVoice(VoiceId voice) override {
        if (out_) out_->CloseVoice(voice);
    }
    void Play(VoiceId voice, SoundId sound, bool loop) override { Out().Play(voice, sound, loop); }
    void PlayOneShot(VoiceId voice, SoundId sound, float volumeScale) override {
        Out().PlayOneShot(voice, sound, volumeScale);
    }
    void Pause(VoiceId voice) override { Out().Pause(voice); }
    void Resume(VoiceId voice) override { Out().Resume(voice); }
    void Stop(VoiceId voice) override { Out().Stop(voice); }
    void SetVolume(VoiceId voice, float volume) override { Out().SetVolume(voice, volume); }
    bool IsPlaying(VoiceId voice) const override { return Out().IsPlaying(voice); }

private:
    IAudioOutput& Out() const;

    std::function<void(const std::string&)> onNote_;
    mutable std::unique_ptr<IAudioOutput> out_;
};

} // namespace lumbera
