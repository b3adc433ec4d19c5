#pragma once

#include "platform_if/AudioOutput.h"

namespace lumbera {

// The output when no audio device opens: every sound decodes (to nothing), nothing ever sounds.
class NullAudioOutput : public IAudioOutput {
public:
    bool DeviceOpen() const override { return false; }
    SoundDecodeResult Decode(std::span<const char>, SoundUse) override { return {++lastSound_, {}}; }
    void Release(SoundId) override {}
    VoiceId OpenVoice(bool) override { return ++lastVoice_; }
    void CloseVoice(VoiceId) override {}
    void Play(VoiceId, SoundId, bool) override {}
    void PlayOneShot(VoiceId, SoundId, float) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    bool IsPlaying(VoiceId) const override { return false; }

private:
    SoundId lastSound_ = 0;
    VoiceId lastVoice_ = 0;
};

} // namespace lumbera
