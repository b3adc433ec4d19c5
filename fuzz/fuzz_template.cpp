// Parses arbitrary bytes as a template and builds what parses: a refusal says why, a built copy is in the
// scene, a failed build leaves nothing behind.
#include "content/SceneLightmapData.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::Engine engine;
    lumbera::RegisterRenderComponents(engine.ComponentTypes());
    lumbera::RegisterSceneLightmapData(engine.ComponentTypes());
    std::string error;
    auto* t = lumbera::ObjectTemplate::Parse(engine, "F", "Template 'F' in fuzz",
                                             std::string(reinterpret_cast<const char*>(data), size), error);
    if (!t) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    lumbera::SceneObject* copy = t->Instantiate();
    if (engine.Roots().size() != (copy ? 1u : 0u)) __builtin_trap();
    engine.Step(0.02);
    return 0;
}
