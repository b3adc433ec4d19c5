/*
 * Ties an audio source's settings to field names: the clip is bound as a reference, the other four
 * through getter and setter, so a volume set this way is clamped by SetVolume.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void RegisterAudioComponents(ComponentRegistry& registry) {
    using S = AudioSource;
    registry.Register<S>(Fields<S>()
                             .Reference<&S::clip_>("clip")
                             .Property<&S::Loop, &S::SetLoop>("loop")
                             .Property<&S::Volume, &S::SetVolume>("volume")
                             .Property<&S::Mute, &S::SetMute>("mute")
                             .Property<&S::Music, &S::SetMusic>("music"));
}

} // namespace lumbera
