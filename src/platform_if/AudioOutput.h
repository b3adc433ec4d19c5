#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumbera {

// A decoded sound held by the output; 0 is none.
using SoundId = uint32_t;
// What one audio source plays on: its main sound and the one-shots it started; 0 is none.
using VoiceId = uint32_t;

// How a sound is decoded: whole into memory for effects, streamed for the one music stream.
enum class SoundUse { Effect, Music };

struct SoundDecodeResult {
    SoundId sound = 0;
    std::string error; // why there is no sound ("not a WAV, Ogg or MP3 file", ...)
    bool Ok() const { return error.empty(); }
};

// Mixed audio output. Volumes are 0..1 (others are clamped). Implementations throw nothing: a sound that does
// not decode comes back with an error, calls on unknown ids do nothing. Main thread only.
//
// A voice plays one main sound at a time (a new Play replaces it) plus any number of overlapping one-shots.
// A music voice plays its main sound on the one music stream, which a later music voice takes over; its
// one-shots still mix as effects.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;

    // Whether a device really plays what is mixed.
    virtual bool DeviceOpen() const = 0;

    // The file's bytes (WAV, Ogg Vorbis or MP3, told apart by their content), copied as needed.
    virtual SoundDecodeResult Decode(std::span<const char> bytes, SoundUse use) = 0;
    // Stops what plays the sound and frees it.
    virtual void Release(SoundId sound) = 0;

    virtual VoiceId OpenVoice(bool music) = 0;
    // Stops what the voice plays and forgets it.
    virtual void CloseVoice(VoiceId voice) = 0;

    // Replaces the voice's main sound; a sound decoded for the other use plays nothing.
    virtual void Play(VoiceId voice, SoundId sound, bool loop) = 0;
    // Once, overlapping the voice's other sounds, at the voice's volume times scale (an effect sound).
    virtual void PlayOneShot(VoiceId voice, SoundId sound, float volumeScale) = 0;
    // These act on the main sound and the one-shots together.
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Whether the main sound is sounding now: false once paused, stopped, taken over or played to its end.
    virtual bool IsPlaying(VoiceId voice) const = 0;
};

} // namespace lumbera
