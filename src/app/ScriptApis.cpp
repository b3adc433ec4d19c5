/*
 * Fills the engine's ScriptApiRegistry singleton with two base paths and a list of named
 * registration functions. The functions are only handed over here, not called. AppPaths is fetched
 * from the engine's services, so it has to be there before the call.
 */
#include "app/ScriptApis.h"

#include "audio/script_api.h"
#include "content/script_api.h"
#include "core/AppPaths.h"
#include "core/LuaConst.h"
#include "core/script_api.h"
#include "engine/scene/Engine.h"
#include "net/script_api.h"
#include "platform/script_api.h"
#include "scene/script_api.h"
#include "script/binding/AnimApi.h"
#include "script/binding/AudioApi.h"
#include "script/binding/EngineApi.h"
#include "script/binding/RenderApi.h"
#include "script/binding/SkeletonApi.h"
#include "script/binding/TweenApi.h"
#include "script/binding/UiApi.h"
#include "script/state/ScriptApiRegistry.h"
#include "ui/script_api.h"
#include "util/script_api.h"

namespace lumbera {

void RegisterScriptApis(Engine& engine) {
    auto& registry = engine.Singleton<script::ScriptApiRegistry>();
    const AppPaths& paths = engine.GetServices().Get<AppPaths>();
    const LuaConst& luaConst = engine.Singleton<LuaConst>();
    // The first path comes from the LuaConst singleton, the second from AppPaths.
    registry.SetBasePaths(luaConst.luaResDir, paths.BuiltinResourcesDir());
    // The names starting with "engine" go with functions from the script namespace, the rest with
    // functions from lumbera itself. The prefix keeps pairs such as "engine-ui" and "ui", or
    // "engine-audio" and "audio", apart.
    registry.Add("engine", script::RegisterEngineApi);
    registry.Add("engine-render", script::RegisterRenderApi);
    registry.Add("engine-ui", script::RegisterUiApi);
    registry.Add("engine-tween", script::RegisterTweenApi);
    registry.Add("engine-audio", script::RegisterAudioApi);
    registry.Add("engine-anim", script::RegisterAnimApi);
    registry.Add("engine-skeleton", script::RegisterSkeletonApi);
    registry.Add("core", RegisterCoreScriptApi);
    registry.Add("content", RegisterContentScriptApi);
    registry.Add("net", RegisterNetScriptApi);
    registry.Add("ui", RegisterUiScriptApi);
    registry.Add("platform", RegisterPlatformScriptApi);
    registry.Add("util", RegisterUtilScriptApi);
    registry.Add("audio", RegisterAudioScriptApi);
    registry.Add("scene", RegisterSceneScriptApi);
}

} // namespace lumbera
