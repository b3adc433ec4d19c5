/*
 * Binds the audio manager and the button sound to Lua. Where a manager method is overloaded or a
 * member is not exposed as it is, a small free function stands in between, because a template
 * argument has to name exactly one function. The switches are bound as fields, while the track
 * name and the two sources go through getters.
 */
#include "audio/script_api.h"

#include "audio/AudioManager.h"
#include "audio/UIButtonSound.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"

namespace lumbera {

namespace {

using script::Class;
using M = AudioManager;

// Creates the manager when there is none, so a script that merely reads the property can bring it
// into being.
M* Instance(Engine& engine) { return M::Instance(engine); }
// One plain function for each overload; the registration below pairs the path and clip versions
// under a single script name.
void EffectByPath(M& m, std::string_view path) { m.PlaySoundEffect(path); }
void EffectByClip(M& m, AudioClip* clip) { m.PlaySoundEffect(clip); }
void OneShotByPath(M& m, std::string_view path, float scale) { m.PlayOneShot(path, scale); }
void OneShotByClip(M& m, AudioClip* clip, float scale) { m.PlayOneShot(clip, scale); }
void MusicByPath(M& m, std::string_view path) { m.PlayBgMusic(path); }
void MusicByClip(M& m, AudioClip* clip) { m.PlayBgMusic(clip); }
// Empty until music is asked for and again after StopBgMusic.
std::optional<std::string> PrevBgMusic(const M& m) { return m.prevBgMusic; }
// Null when the source no longer exists, as the manager's own methods also allow for.
AudioSource* BgSource(const M& m) { return m.m_bgMusicSource.Get(); }
AudioSource* ShotSource(const M& m) { return m.m_shotMusicSource.Get(); }

} // namespace

void RegisterAudioScriptApi(lua_State* L) {
    Class<M>(L, "AudioManager")
        .StaticProperty<&Instance>("Instance")
        .Field<&M::isOpenSoundEffect>("isOpenSoundEffect")
        .Field<&M::isOpenBgMusic>("isOpenBgMusic")
        .Property<&PrevBgMusic>("prevBgMusic")
        .Property<&BgSource>("m_bgMusicSource")
        .Property<&ShotSource>("m_shotMusicSource")
        .Method<&M::SetBgAudioVolume>("SetBgAudioVolume")
        .Method<&M::GetBgAudioVolume>("GetBgAudioVolume")
        .Method<&M::SetShotAudioVolume>("SetShotAudioVolume")
        .Method<&M::GetShotAudioVolume>("GetShotAudioVolume")
        .Method<&EffectByPath, &EffectByClip>("PlaySoundEffect")
        .Method<&OneShotByPath, &OneShotByClip>("PlayOneShot")
        .Method<&MusicByPath, &MusicByClip>("PlayBgMusic")
        .Method<&M::StopBgMusic>("StopBgMusic")
        .Method<&M::ReSumeBgMusic>("ReSumeBgMusic")
        .Method<&M::PauseBgMusic>("PauseBgMusic")
        .Method<&M::SoundPow>("SoundPow");
    Class<UIButtonSound>(L, "UIButtonSound").Field<&UIButtonSound::soundName>("soundName");
}

} // namespace lumbera
