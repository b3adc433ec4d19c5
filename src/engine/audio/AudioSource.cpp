/*
 * Drives one output voice per source, opened on first need and kept until OnDestroy closes it.
 * Play and PlayOneShot fetch decoded sounds from AudioSounds and hand them to that voice. Volume
 * and mute are only stored until the voice exists; Voice applies them when it opens one.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSounds.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace lumbera {

IAudioOutput& AudioSource::Output() const { return AudioSounds::Of(GetSceneObject().GetEngine()).Output(); }

VoiceId AudioSource::Voice() {
    if (!voice_) {
        IAudioOutput& out = Output();
        voice_ = out.OpenVoice(music_);
        out.SetVolume(voice_, EffectiveVolume());
    }
    return voice_;
}

void AudioSource::SetVolume(float volume) {
    // NaN is tested first because std::clamp compares with < and would hand it back unchanged.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (voice_) Output().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (voice_) Output().SetVolume(voice_, EffectiveVolume());
}

bool AudioSource::IsPlaying() const { return voice_ && Output().IsPlaying(voice_); }

void AudioSource::Play() {
    AudioClip* clip = clip_.Get();
    if (!clip || !IsActiveAndEnabled()) return;
    // Only the clip that Pause marked goes on; if another clip was set meanwhile, the ids differ
    // and that one starts from its beginning.
    if (voice_ && !pausedClip_.IsNone() && pausedClip_ == clip->Id()) return UnPause();
    pausedClip_ = {};
    SoundId sound =
        AudioSounds::Of(GetSceneObject().GetEngine()).For(*clip, music_ ? SoundUse::Music : SoundUse::Effect);
    VoiceId voice = Voice();
    // A clip that does not decode still replaces the main clip, so whatever sounded before is
    // stopped.
    if (sound)
        Output().Play(voice, sound, loop_);
    else
        Output().Stop(voice);
}

void AudioSource::Pause() {
    if (!voice_) return;
    // Marks the clip only while it sounds, so one that had already ended starts afresh on the next
    // Play.
    if (clip_.Get() && Output().IsPlaying(voice_)) pausedClip_ = clip_.Get()->Id();
    Output().Pause(voice_);
}

void AudioSource::UnPause() {
    if (!voice_ || !IsActiveAndEnabled()) return;
    pausedClip_ = {};
    Output().Resume(voice_);
}

void AudioSource::Stop() {
    pausedClip_ = {};
    if (voice_) Output().Stop(voice_);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip || clip->IsDestroyed() || !IsActiveAndEnabled()) return;
    SoundId sound = AudioSounds::Of(GetSceneObject().GetEngine()).For(*clip, SoundUse::Effect);
    if (!sound) return;
    const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    Output().PlayOneShot(Voice(), sound, scale);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (voice_) Output().CloseVoice(voice_);
    voice_ = 0;
}

} // namespace lumbera
