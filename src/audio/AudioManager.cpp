/*
 * Plays background music on one audio source and effects on another, both created together with
 * the manager. The overloads that take a path load the clip and pass it to those that take a clip,
 * which ignore a null or destroyed one. The current track is known by its clip name in
 * prevBgMusic, which keeps a repeated request from restarting it and which stopping the music
 * clears.
 */
#include "audio/AudioManager.h"

#include "content/ResourceMgr.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

AudioManager* AudioManager::Instance(Engine& engine) {
    Ref<AudioManager>& slot = engine.ComponentSingletonSlot<AudioManager>();
    if (slot.Alive()) return slot.Get();
    // A root object: nothing above it unloads it, so it lives until the engine quits.
    SceneObject* root = engine.CreateObject("AudioManager");
    SceneObject* oneShot = engine.CreateObject("OneShot", root);
    auto* manager = root->AddComponent<AudioManager>();
    slot = Ref<AudioManager>(manager);
    auto* music = root->AddComponent<AudioSource>();
    music->SetMusic(true);
    manager->m_bgMusicSource = Ref<AudioSource>(music);
    manager->m_shotMusicSource = Ref<AudioSource>(oneShot->AddComponent<AudioSource>());
    return manager;
}

std::string_view AudioManager::AssetNameOf(std::string_view clipPath) {
    const size_t slash = clipPath.rfind('/');
    // "Music/sfx_ui_button_in" gives "sfx_ui_button_in"; a path that ends in a slash gives an
    // empty name.
    return slash == std::string_view::npos ? clipPath : clipPath.substr(slash + 1);
}

AudioClip* AudioManager::LoadClip(std::string_view clipPath) {
    Engine& engine = GetSceneObject().GetEngine();
    const std::string_view asset = AssetNameOf(clipPath);
    AudioClip* clip = ResourceMgr::Instance(engine).LoadAsset<AudioClip>(clipPath, asset);
    // emplace reports true only for the first insertion of a path, so later failures of the same
    // path stay quiet.
    if (!clip && reportedMissing_.emplace(clipPath).second)
        engine.GetLog().Warning("AudioManager: no audio clip '" + std::string(asset) + "' in bundle '" +
                                std::string(clipPath) + "'; the clip path '" + std::string(clipPath) +
                                "' plays nothing");
    return clip;
}

void AudioManager::SetBgAudioVolume(float value) {
    if (AudioSource* s = m_bgMusicSource.Get()) s->SetVolume(value);
}
float AudioManager::GetBgAudioVolume() const {
    const AudioSource* s = m_bgMusicSource.Get();
    return s ? s->Volume() : 0.0f;
}
void AudioManager::SetShotAudioVolume(float value) {
    if (AudioSource* s = m_shotMusicSource.Get()) s->SetVolume(value);
}
float AudioManager::GetShotAudioVolume() const {
    const AudioSource* s = m_shotMusicSource.Get();
    return s ? s->Volume() : 0.0f;
}

void AudioManager::PlaySoundEffect(std::string_view clipPath) {
    // Tested before loading, so no clip is loaded while effects are switched off.
    if (isOpenSoundEffect) PlaySoundEffect(LoadClip(clipPath));
}

void AudioManager::PlaySoundEffect(AudioClip* clip) {
    AudioSource* source = m_shotMusicSource.Get();
    if (!clip || clip->IsDestroyed() || !isOpenSoundEffect || !source) return;
    source->SetClip(clip);
    source->Play();
}

void AudioManager::PlayOneShot(std::string_view clipPath, float volumeScale) {
    auto it = m_cacheAudio.find(clipPath);
    // A failed load is stored too, as an empty reference, so later calls with that path neither
    // try again nor play.
    if (it == m_cacheAudio.end())
        it = m_cacheAudio.emplace(std::string(clipPath), Ref<AudioClip>(LoadClip(clipPath))).first;
    PlayOneShot(it->second.Get(), volumeScale);
}

// Does not look at isOpenSoundEffect, unlike PlaySoundEffect, and leaves the source's own clip as
// it is.
void AudioManager::PlayOneShot(AudioClip* clip, float volumeScale) {
    AudioSource* source = m_shotMusicSource.Get();
    if (!clip || clip->IsDestroyed() || !source) return;
    source->PlayOneShot(clip, volumeScale);
}

void AudioManager::PlayBgMusic(std::string_view clipPath) {
    // Compares the last path segment with the stored clip name before loading: while a clip named
    // "theme" is current, "A/theme" and "B/theme" both load nothing.
    if (isOpenBgMusic && AssetNameOf(clipPath) != prevBgMusic) PlayBgMusic(LoadClip(clipPath));
}

void AudioManager::PlayBgMusic(AudioClip* clip) {
    if (!clip || clip->IsDestroyed()) return;
    const std::string name = clip->Name();
    if (isOpenBgMusic) {
        if (name == prevBgMusic) return;
        // Clears prevBgMusic, so the new name has to be stored after this call.
        StopBgMusic();
        if (AudioSource* source = m_bgMusicSource.Get()) {
            source->SetLoop(true);
            source->SetClip(clip);
            if (source->Clip() && !source->IsPlaying()) source->Play();
        }
    }
    // With music switched off this is all that happens: the name is noted and the source is left
    // alone.
    prevBgMusic = name;
}

void AudioManager::StopBgMusic() {
    AudioSource* source = m_bgMusicSource.Get();
    if (source && source->IsPlaying()) {
        source->Stop();
        source->SetClip(nullptr);
    }
    // Forgetting the name lets the same track be asked for again.
    prevBgMusic.reset();
}

void AudioManager::ReSumeBgMusic() {
    AudioSource* source = m_bgMusicSource.Get();
    if (source && source->Clip()) source->Play();
}

void AudioManager::PauseBgMusic() {
    AudioSource* source = m_bgMusicSource.Get();
    if (source && source->Clip()) source->Pause();
}

void AudioManager::SoundPow(bool isOn) {
    isOpenSoundEffect = isOn;
    isOpenBgMusic = isOn;
    // Pausing, unlike StopBgMusic, keeps the clip and prevBgMusic, so switching on again can go on
    // with the same track.
    if (!isOn) return PauseBgMusic();
    AudioSource* source = m_bgMusicSource.Get();
    if (source && !source->IsPlaying()) {
        source->SetLoop(true);
        if (source->Clip()) source->Play();
    }
}

} // namespace lumbera
