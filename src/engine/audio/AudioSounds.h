#pragma once

#include "engine/scene/Ref.h"
#include "platform_if/AudioOutput.h"

#include <cstdint>
#include <map>
#include <utility>

namespace lumbera {

class AudioClip;
class Engine;

// The engine's decoded sounds, one per clip and use, made on first play and freed with the engine. A clip that
// does not decode is logged once and then plays nothing.
class AudioSounds {
public:
    explicit AudioSounds(Engine& engine) : engine_(engine) {}
    ~AudioSounds();
    AudioSounds(const AudioSounds&) = delete;
    AudioSounds& operator=(const AudioSounds&) = delete;

    static AudioSounds& Of(Engine& engine);

    // The output of the engine (throws MissingServiceError when none is wired).
    IAudioOutput& Output() const;
    // 0 when the clip does not decode.
    SoundId For(const AudioClip& clip, SoundUse use);

private:
    Engine& engine_;
    std::map<std::pair<uint64_t, SoundUse>, SoundId> sounds_; // by packed clip id
};

} // namespace lumbera
