#include "util/script_api.h"

#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"
#include "util/GameUtils.h"

namespace lumbera {

void RegisterUtilScriptApi(lua_State* L) {
    script::Class<GameUtils>(L, "GameUtils")
        .Static<&GameUtils::SaveFileBytes>("SaveFileBytes")
        .Static<&GameUtils::CaptureScreen>("CaptureScreen")
        .Static<&GameUtils::CaptureScreenAndSave>("CaptureScreenAndSave")
        .Static<&GameUtils::CaptureScreenAndRotateSave>("CaptureScreenAndRotateSave")
        .Static<&GameUtils::RotateTexture>("RotateTexture");
}

} // namespace lumbera
