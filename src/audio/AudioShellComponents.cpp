/*
 * Registers the audio manager and the button sound with the members that can be set by name; the
 * name strings are separate from the C++ identifiers, so renaming a member need not change them.
 */
#include "audio/AudioShellComponents.h"

#include "audio/AudioManager.h"
#include "audio/UIButtonSound.h"
#include "engine/scene/Fields.h"

namespace lumbera {

void RegisterAudioShellComponents(ComponentRegistry& registry) {
    registry.Register<AudioManager>(Fields<AudioManager>()
                                        .Field<&AudioManager::isOpenSoundEffect>("isOpenSoundEffect")
                                        .Field<&AudioManager::isOpenBgMusic>("isOpenBgMusic"));
    registry.Register<UIButtonSound>(Fields<UIButtonSound>().Field<&UIButtonSound::soundName>("soundName"));
}

} // namespace lumbera
