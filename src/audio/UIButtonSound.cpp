/*
 * Turns a pointer click into a one-shot on the engine's audio manager, creating the manager if
 * needed.
 */
#include "audio/UIButtonSound.h"

#include "audio/AudioManager.h"
#include "engine/scene/SceneObject.h"

namespace lumbera {

void UIButtonSound::OnPointerClick(PointerEventData&) {
    AudioManager::Instance(GetSceneObject().GetEngine())->PlayOneShot(soundName, 1.0f);
}

} // namespace lumbera
