#include "script/binding/AudioApi.h"

#include "engine/audio/AudioSource.h"
#include "script/binding/Binding.h"

#include <optional>

namespace lumbera::script {

// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace audio_api {

const std::string& ClipName(const AudioClip& c) { return c.Name(); }
void PlayOneShot(AudioSource& s, AudioClip* clip, std::optional<float> volumeScale) {
    s.PlayOneShot(clip, volumeScale.value_or(1.0f));
}

} // namespace audio_api

void RegisterAudioApi(lua_State* L) {
    using namespace audio_api;
    Class<AudioClip>(L, "AudioClip").Property<&ClipName>("name");
    using S = AudioSource;
    Class<S>(L, "AudioSource")
        .Property<&S::Clip, &S::SetClip>("clip")
        .Property<&S::Loop, &S::SetLoop>("loop")
        .Property<&S::Volume, &S::SetVolume>("volume")
        .Property<&S::Mute, &S::SetMute>("mute")
        .Property<&S::IsPlaying>("isPlaying")
        .Method<&S::Play>("Play")
        .Method<&S::Pause>("Pause")
        .Method<&S::UnPause>("UnPause")
        .Method<&S::Stop>("Stop")
        .Method<&PlayOneShot>("PlayOneShot");
}

} // namespace lumbera::script
