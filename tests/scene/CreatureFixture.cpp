/*
 * Writes creature content as JSON text, packs it with the real pack command and loads instances
 * from the resulting bundles. A creature's clips, controller and template go into one content
 * folder; packing turns the folders into bundles under the package's StreamingAssets and makes the
 * ResourceMgr read the new manifest. Loading must come after that, since the manager would
 * otherwise work from the old manifest. Content a test writes itself takes the same path through
 * PackedTemplate. Scripts are separate: a test that runs Lua starts the host on its own.
 */
#include "CreatureFixture.h"

#include "app/ShellComponents.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "content/ContentSetup.h"
#include "content/ResourceMgr.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/scene/SceneObject.h"
#include "scene/MonoEntity.h"
#include "scene/MonsterAnimcontroll.h"
#include "script/state/ScriptHost.h"
#include "tools/PackCommand.h"

#include <sstream>

namespace lumbera::test {

namespace {

// "idle" loops, "die" and "leave" hold their last frame, and the rest play once. Body's x runs
// linearly from 0 to 1 in one second, so it equals the clip time: 0.5 after half a second.
std::string ClipJson(const std::string& name) {
    const char* wrap = name == "idle" ? "loop" : name == "die" || name == "leave" ? "clampForever" : "once";
    return std::string(R"({"length": 1, "frameRate": 30, "wrapMode": ")") + wrap + R"(", "bindings": [
        {"path": "Body", "property": "localPosition.x", "keys": [{"time": 0, "value": 0, "interpolation": "linear"}, [1, 1]]}]})";
}

// The parameters are a fixed list while the states follow `clips`. A clip outside "idle", "die",
// "leave" and the five triggers would get a transition on a parameter that is not declared.
std::string ControllerJson(const std::vector<std::string>& clips) {
    std::string params = R"({"name": "die", "type": "bool"}, {"name": "leave", "type": "bool"},
                            {"name": "offset", "type": "float"})";
    for (const char* trigger : {"action1", "action2", "hurt1", "hurt2", "hurt3"})
        params += std::string(R"(, {"name": ")") + trigger + R"(", "type": "trigger"})";
    std::string states = R"({"name": "idle", "clip": "idle", "cycleOffsetParameter": "offset"})";
    std::string any;
    for (const std::string& c : clips) {
        // "idle" is already in the list as the default state, and it gets no transition from any
        // state.
        if (c == "idle") continue;
        const bool flag = c == "die" || c == "leave";
        states += R"(, {"name": ")" + c + R"(", "clip": ")" + c + "\"";
        // The other states return to "idle" after one whole play (exit time 1). "die" and "leave"
        // get no way back, so the creature stays in them.
        if (!flag) states += R"(, "transitions": [{"to": "idle", "hasExitTime": true, "exitTime": 1}])";
        states += "}";
        // `states` starts with "idle", so each addition can lead with a comma; `any` starts empty
        // and needs this check to stay valid JSON.
        if (!any.empty()) any += ", ";
        any += R"({"to": ")" + c + R"(", "conditions": [{"parameter": ")" + c + R"(", "mode": "if"}]})";
    }
    return R"({"parameters": [)" + params + R"(], "layers": [{"name": "Base", "defaultState": "idle", "states": [)" +
           states + R"(], "anyStateTransitions": [)" + any + "]}]}";
}

std::string TemplateJson(const CreatureContent& c) {
    std::string comps = R"({"type": "MeshFilter"})";
    if (c.meshRenderer) comps += R"(, {"type": "MeshRenderer"})";
    if (c.animator) comps += R"(, {"type": "Animator", "fields": {"runtimeAnimatorController": {"asset": "Fish"}}})";
    if (c.clipList) {
        std::string list;
        for (const std::string& clip : c.clips)
            list += std::string(list.empty() ? "" : ", ") + R"({"asset": ")" + clip + "\"}";
        comps += R"(, {"type": "Animation", "fields": {"clips": [)" + list +
                 R"(], "clip": {"asset": "idle"}, "playAutomatically": false}})";
    }
    comps += R"(, {"type": "MonsterAnimcontroll"}, {"type": "MonoEntity", "fields": {)";
    std::string fields;
    // The optional references come first and each ends in a comma. That is valid only because
    // FireTrans and TopTrans always follow.
    if (c.animator) fields += R"("EntityAnim": {"ref": "", "component": "Animator"}, )";
    if (c.clipList) fields += R"("EntityAnim2": {"ref": "", "component": "Animation"}, )";
    fields +=
        R"("FireTrans": [{"ref": "Body/Fire1", "component": "Transform"}, {"ref": "Body/Fire2", "component": "Transform"}],
                 "TopTrans": {"ref": "Top", "component": "Transform"})";
    comps += fields + "}}";
    return R"({"name": "Fish", "components": [)" + comps + R"(], "children": [
        {"name": "Body", "children": [{"name": "Fire1"}, {"name": "Fire2"}]}, {"name": "Top"}]})";
}

} // namespace

CreatureFixture::CreatureFixture() {
    SetUpContent(engine);
    RegisterShellComponents(engine.ComponentTypes());
}

// The folder "Creature/<name>/" becomes the bundle "creature/<name>". Calling again with the same
// name rewrites its files, and each call packs the whole content folder anew.
SceneObject* CreatureFixture::Creature(const std::string& name, const CreatureContent& c) {
    const std::string folder = "Creature/" + name + "/";
    for (const std::string& clip : c.clips) content.Write(folder + clip + ".anim.json", ClipJson(clip));
    content.Write(folder + "Fish.controller.json", ControllerJson(c.clips));
    content.Write(folder + "Fish.template.json", TemplateJson(c));
    PackContent();
    return ResourceMgr::Instance(engine).LoadGameObject("creature/" + name, "Fish");
}

void CreatureFixture::PackContent() {
    PngJpegImageCodec codec;
    SdlTtfFontEngine fonts(std::vector<DefaultFontFiles>{});
    // The packer gets the same registration function as the engine, so both know the same
    // component types when a template is packed and when it is loaded.
    const PackServices services{codec, fonts, RegisterShellComponents};
    // The pack's output is captured, and its error text is shown only when the status is not 0.
    // The check does not stop the test, so the reload below runs either way.
    std::ostringstream out, err;
    const int status = RunPack({content.Path().string(), (package.Path() / "StreamingAssets").string()}, services, out,
                               err, ProgressBar::Style::Lines);
    EXPECT_EQ(status, 0) << err.str();
    ResourceMgr& resources = ResourceMgr::Instance(engine);
    // Each pack rewrites the manifest: read it again, with the bundles opened before closed (their objects stay).
    resources.UnloadBundleCache(true);
    resources.LoadABManifest();
}

void CreatureFixture::StartScripts() {
    // The component is created first, because the singleton slot holds a reference to it.
    auto* host = engine.CreateObject("ScriptHost")->AddComponent<script::ScriptHost>();
    engine.ComponentSingletonSlot<script::ScriptHost>() = Ref<script::ScriptHost>(host);
}

Animator* CreatureFixture::AnimatorOf(SceneObject* o) { return o->GetComponent<Animator>(); }
MonsterAnimcontroll* CreatureFixture::MonsterOf(SceneObject* o) { return o->GetComponent<MonsterAnimcontroll>(); }
MonoEntity* CreatureFixture::EntityOf(SceneObject* o) { return o->GetComponent<MonoEntity>(); }
Animation* CreatureFixture::ClipsOf(SceneObject* o) { return o->GetComponent<Animation>(); }

// Everything the template needs must be in `content` before this call, because packing happens
// here.
SceneObject* CreatureFixture::PackedTemplate(const std::string& bundle, const std::string& name) {
    PackContent();
    return ResourceMgr::Instance(engine).LoadGameObject(bundle, name);
}

} // namespace lumbera::test
