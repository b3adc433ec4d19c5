#pragma once

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace lumbera {

class Engine;

// The game's sound: one looping music track on the music source of its own object, effects on the source of
// its child "OneShot", each with its volume, and the music and effects switches. Clips are loaded by clip
// path: the bundle of that name, the asset named by the path's last segment.
class AudioManager : public Component {
    LUMBERA_TYPE(AudioManager, Component)
public:
    explicit AudioManager(SceneObject& owner) : Component(owner) {}

    // The engine's manager, made on first use (or when the one before was destroyed) with its two objects.
    static AudioManager* Instance(Engine& engine);

    bool isOpenSoundEffect = true;
    bool isOpenBgMusic = true;
    // The name of the music last asked for.
    std::optional<std::string> prevBgMusic;
    Ref<AudioSource> m_bgMusicSource;
    Ref<AudioSource> m_shotMusicSource;
    // One-shot clips by clip path; an empty reference for a path that did not load.
    std::map<std::string, Ref<AudioClip>, std::less<>> m_cacheAudio;

    void SetBgAudioVolume(float value);
    float GetBgAudioVolume() const;
    void SetShotAudioVolume(float value);
    float GetShotAudioVolume() const;

    void PlaySoundEffect(std::string_view clipPath);
    void PlaySoundEffect(AudioClip* clip);
    void PlayOneShot(std::string_view clipPath, float volumeScale);
    void PlayOneShot(AudioClip* clip, float volumeScale);
    void PlayBgMusic(std::string_view clipPath);
    void PlayBgMusic(AudioClip* clip);
    void StopBgMusic();
    void ReSumeBgMusic();
    void PauseBgMusic();
    void SoundPow(bool isOn);

    bool Steps() const override { return false; }

    // The asset name of a clip path: after its last "/", else the whole path.
    static std::string_view AssetNameOf(std::string_view clipPath);

private:
    // Null (and one log line per path) when the clip does not load.
    AudioClip* LoadClip(std::string_view clipPath);

    std::set<std::string, std::less<>> reportedMissing_;
};

} // namespace lumbera
