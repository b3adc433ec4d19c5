#pragma once

#include "engine/assets/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "platform_if/AudioOutput.h"

namespace lumbera {

// Plays audio clips on its own voice of the engine's audio output: one main clip (Play replaces what it
// plays) and overlapping one-shots. A music source plays its main clip on the output's one music stream.
// Playing needs the source active and enabled; disabling or destroying it stops what it plays. The main
// clip's state follows the output: a clip played once reads as not playing once it has ended.
class AudioSource : public Component {
    LUMBERA_TYPE(AudioSource, Component)
public:
    explicit AudioSource(SceneObject& owner) : Component(owner) {}

    AudioClip* Clip() const { return clip_.Get(); }
    void SetClip(AudioClip* clip) { clip_ = Ref<AudioClip>(clip); }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    // Clamped to 0..1; NaN reads as 0.
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    bool Music() const { return music_; }
    // Only before the source first plays: the voice is made then.
    void SetMusic(bool music) { music_ = music; }

    bool IsPlaying() const;
    // The clip from its start, or on from where Pause left that same clip; nothing without a clip.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Once, overlapping, at the volume times scale; nothing when the clip is absent.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);

    void OnDisable() override;
    void OnDestroy() override;
    bool Steps() const override { return false; }

private:
    friend void RegisterAudioComponents(class ComponentRegistry&);
    // The voice, made on first use.
    VoiceId Voice();
    IAudioOutput& Output() const;
    float EffectiveVolume() const { return mute_ ? 0.0f : volume_; }

    Ref<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool music_ = false;
    VoiceId voice_ = 0;
    ObjectId pausedClip_{}; // the clip Pause stopped while it was sounding
};

} // namespace lumbera
