/*
 * Builds an engine with its services filled in for each test and lets the test step frames and
 * look into Lua. Services are wired first, then the workers are handed over, then component types
 * and script APIs are registered. The Lua helpers all reach the state through the ScriptHost
 * singleton, so they depend on such a component existing by then.
 */
#include "support/CoreFixture.h"

#include "app/ScriptApis.h"
#include "core/AppConfig.h"
#include "core/AppPaths.h"
#include "core/CoreComponents.h"
#include "script/state/ScriptError.h"
#include "script/state/ScriptState.h"
#include "support/FontFiles.h"

#include <lua.hpp>

#include <chrono>

namespace lumbera::test {

CoreFixture::CoreFixture() {
    Services& services = engine.GetServices();
    AppPaths& paths = services.Set(AppPaths{});
    paths.packageDir = package.Path().string();
    paths.applicationDataPath = paths.packageDir;
    paths.writableDataDir = data.Path().string();
    AppConfig& config = services.Set(AppConfig{});
    config.crashReportAppId = "a1b2c3d4e5";
    config.crashReportAppKey = "00000000-0000-4000-8000-000000000000";
    services.crashReporter.Wire(crash);
    services.http.Wire(http);
    services.fonts.Wire(TestFontEngine());
    auto manual = std::make_unique<ManualWorkers>();
    // Kept before the move: the engine owns the workers from here on, and Frame() still needs them
    // to run waiting work.
    workers = manual.get();
    engine.SetWorkers(std::move(manual));
    RegisterCoreComponents(engine.ComponentTypes());
    RegisterScriptApis(engine);
}

bool CoreFixture::RunUntil(const std::function<bool()>& done) {
    const auto deadline = MainThreadQueue::Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        // When the wait fails, `done` is asked one last time, so a condition met in the meantime
        // still counts.
        if (!engine.Queue().WaitUntil(deadline)) return done();
        engine.Step(0.02);
    }
    return true;
}

void CoreFixture::DownloadedScript(const std::string& name, const std::string& text) {
    data.Write("Downloads/StreamingAssets/Lua/" + name, text);
}

script::ScriptState* CoreFixture::State() {
    auto* host = engine.ComponentSingletonSlot<script::ScriptHost>().Get();
    return host ? host->State() : nullptr;
}

std::optional<std::string> CoreFixture::Global(const std::string& name) {
    script::ScriptState* state = State();
    if (!state || !state->L()) return std::nullopt;
    lua_State* L = state->L();
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name.c_str());
    // Checked before the call, since tostring would turn nil into the text "nil". Both pushed
    // values, the function and the nil, must come off here.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return std::nullopt;
    }
    lua_call(L, 1, 1);
    // Copied before the pop, because Lua may collect the string once it has left the stack.
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

void CoreFixture::Lua(const std::string& code) {
    script::ScriptState* state = State();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->RunString(code, "=test"));
}

std::string CoreFixture::ErrorOf(const std::string& code) {
    try {
        State()->RunString(code, "=test");
    } catch (const script::ScriptError& e) {
        return std::string(e.Message());
    }
    return {};
}

} // namespace lumbera::test
