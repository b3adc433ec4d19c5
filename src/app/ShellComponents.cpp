/*
 * Fills one component registry with the types of the engine's modules and then of the shell's own,
 * handing it to each module's register function in turn. A type added inside one of these modules
 * needs no change here, while a new module needs its own include and call.
 */
#include "app/ShellComponents.h"

#include "audio/AudioShellComponents.h"
#include "content/ContentComponents.h"
#include "core/CoreComponents.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/SkeletonComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "platform/PlatformComponents.h"
#include "scene/SceneComponents.h"
#include "ui/ShellUiComponents.h"

namespace lumbera {

void RegisterShellComponents(ComponentRegistry& registry) {
    RegisterRenderComponents(registry);
    RegisterUiComponents(registry);
    RegisterSkeletonComponents(registry);
    RegisterAudioComponents(registry);
    RegisterAnimComponents(registry);
    RegisterCoreComponents(registry);
    RegisterContentComponents(registry);
    RegisterShellUiComponents(registry);
    RegisterPlatformComponents(registry);
    RegisterAudioShellComponents(registry);
    RegisterSceneComponents(registry);
}

} // namespace lumbera
