/*
 * Reads the app version string from the AppConfig service held by the engine.
 */
#include "core/AppConfig.h"
#include "engine/scene/Engine.h"
#include "util/GameUtils.h"

namespace lumbera {

std::string GameUtils::GetAppVersion(Engine& engine) { return engine.GetServices().Get<AppConfig>().appVersion; }

} // namespace lumbera
