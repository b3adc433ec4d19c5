/*
 * Decodes clips for the audio output on first request and keeps the sound ids under clip id and
 * use, so one clip played both as music and as effect holds two sounds.
 */
#include "engine/audio/AudioSounds.h"

#include "engine/assets/AudioClip.h"
#include "engine/core/Services.h"
#include "engine/scene/Engine.h"

namespace lumbera {

AudioSounds::~AudioSounds() {
    // Output throws when no audio service is wired, and an exception leaving a destructor ends the
    // program.
    if (!engine_.GetServices().audio.Wired()) return;
    IAudioOutput& out = Output();
    for (const auto& [key, sound] : sounds_)
        if (sound) out.Release(sound);
}

AudioSounds& AudioSounds::Of(Engine& engine) { return engine.Singleton<AudioSounds>(); }

IAudioOutput& AudioSounds::Output() const { return engine_.GetServices().audio.Get(); }

SoundId AudioSounds::For(const AudioClip& clip, SoundUse use) {
    auto key = std::make_pair(clip.Id().Packed(), use);
    if (auto it = sounds_.find(key); it != sounds_.end()) return it->second;
    SoundDecodeResult decoded = Output().Decode(clip.Bytes(), use);
    if (!decoded.Ok())
        engine_.GetLog().Warning("Cannot play audio clip '" + clip.Name() + "' (" + clip.FileName() +
                                 "): " + decoded.error);
    // A failure is stored as 0, so later calls find it and neither decode nor warn again.
    sounds_.emplace(key, decoded.Ok() ? decoded.sound : 0);
    return decoded.Ok() ? decoded.sound : 0;
}

} // namespace lumbera
