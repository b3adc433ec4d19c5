/*
 * Carries light-map assignments between the engine's live state and the fields a template stores.
 * SaveData copies the installed textures into lightmapCache_ and walks the object tree for
 * renderers; SetUp goes the other way, building lightmapData_ from lightmapCache_ and installing
 * it. The field getters and setters translate between live references and object ids through
 * Stored, Live and Textures. SaveData and nearly all setters raise recorded_, without which SetUp
 * does nothing, so fields have to be set before SetUp runs.
 */
#include "content/SceneLightmapData.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/scene/SceneObject.h"

#include <functional>

namespace lumbera {

namespace {

// Every object of the tree from object on, parents before children, in child order.
void ForEachObject(SceneObject& object, const std::function<bool(SceneObject&)>& visit) {
    // An explicit stack instead of recursion, so the depth of the tree does not use up the call
    // stack.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Skips the whole subtree too, because the children are pushed only further down.
        if (o->IsDestroyed()) continue;
        // A false from visit ends the entire walk, not just this branch.
        if (!visit(*o)) return;
        // Pushed last to first so that child 0 is popped first. With children A and B the stack
        // gets B, then A; A's own children then land above B and are visited before it.
        for (size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
}

} // namespace

void SceneLightmapData::SetUp() {
    if (!recorded_) return;
    lightmapData_.clear();
    // One slot per cached texture, in the same order, because the recorded indices are positions
    // in this list.
    for (const Ref<Texture>& texture : lightmapCache_) lightmapData_.push_back(LightmapData{texture});
    LightmapSettings& settings = LightmapSettings::Of(GetEngine());
    settings.SetMode(lightmapsMode_);
    settings.SetLightmaps(lightmapData_);
    if (Terrain* terrain = terrain_.Get()) {
        terrain->SetLightmapScaleOffset(terrainRendererInfo_.lightmapOffsetScale);
        terrain->SetLightmapIndex(terrainRendererInfo_.lightmapIndex);
    }
    for (const RendererInfo& info : rendererInfo_) {
        Renderer* renderer = info.renderer.Get(); // gone since it was recorded: nothing to point back
        if (!renderer) continue;
        renderer->SetLightmapIndex(info.lightmapIndex);
        renderer->SetLightmapScaleOffset(info.lightmapOffsetScale);
    }
}

// Starts from empty records, so a second call replaces the first snapshot instead of adding to it.
void SceneLightmapData::SaveData() {
    const LightmapSettings& settings = LightmapSettings::Of(GetEngine());
    lightmapCache_.clear();
    // Empty slots are copied as well; dropping one would shift the textures after it away from the
    // indices recorded below.
    for (const LightmapData& data : settings.Lightmaps()) lightmapCache_.push_back(data.lightmapColor);
    rendererInfo_.clear();
    terrain_ = nullptr;
    terrainRendererInfo_ = RendererInfo{};
    ForEachObject(GetSceneObject(), [&](SceneObject& o) {
        for (const auto& c : o.Components()) {
            if (c->IsDestroyed()) continue;
            // An index of -1 means the renderer uses no light map, so there is nothing to restore
            // for it.
            if (auto* r = Cast<MeshRenderer>(c.get()); r && r->LightmapIndex() != -1)
                rendererInfo_.push_back({Ref<Renderer>(r), r->LightmapIndex(), r->LightmapScaleOffset()});
            // The first live terrain in walk order wins, and it is recorded whatever its index is,
            // even -1. Its info keeps an empty renderer reference, since terrain_ already names
            // the object.
            if (auto* t = Cast<Terrain>(c.get()); t && !terrain_.Get()) {
                terrain_ = t;
                terrainRendererInfo_ = {{}, t->LightmapIndex(), t->LightmapScaleOffset()};
            }
        }
        // The walk goes on after a terrain was found, as renderers may still follow.
        return true;
    });
    lightmapsMode_ = settings.Mode();
    recorded_ = true;
}

// Textures that are gone stay in the result as null, so a position still equals a light-map index.
std::vector<Texture*> SceneLightmapData::LightmapCache() const {
    std::vector<Texture*> out;
    for (const Ref<Texture>& t : lightmapCache_) out.push_back(t.Get());
    return out;
}

// The inverse of Live: the renderer is reduced to its id, the other two values pass unchanged.
RendererInfoValue SceneLightmapData::Stored(const RendererInfo& info) const {
    return {ObjectRefValue{info.renderer.Id()}, info.lightmapIndex, info.lightmapOffsetScale};
}

// Only an object of another type is refused; an id that resolves to nothing passes as an empty
// reference. An index of 7 stays 7, while 5000000000 does not fit an int and becomes -1.
RendererInfo SceneLightmapData::Live(const RendererInfoValue& value, const char* field) {
    Object* o = ResolveFieldObject(*this, value.renderer.id);
    if (o && !o->Is<Renderer>()) RefuseFieldObject(*this, StaticType().name, field, Renderer::StaticType().name);
    // Indices past 32 bits cannot name a light map; they read as none.
    const int index = std::in_range<int>(value.lightmapIndex) ? int(value.lightmapIndex) : -1;
    return {Ref<Renderer>(Cast<Renderer>(o)), index, value.lightmapOffsetScale};
}

std::vector<Ref<Texture>> SceneLightmapData::Textures(const std::vector<ObjectRefValue>& list, const char* field) {
    std::vector<Ref<Texture>> out;
    for (const ObjectRefValue& r : list) {
        Object* o = ResolveFieldObject(*this, r.id);
        if (o && !o->Is<Texture>()) RefuseFieldObject(*this, StaticType().name, field, Texture::StaticType().name);
        out.emplace_back(Cast<Texture>(o)); // an empty slot keeps the indices after it
    }
    return out;
}

std::vector<RendererInfoValue> SceneLightmapData::RendererInfoField() const {
    std::vector<RendererInfoValue> out;
    for (const RendererInfo& info : rendererInfo_) out.push_back(Stored(info));
    return out;
}

// Replaces the list as a whole. An empty list counts as recorded too.
void SceneLightmapData::SetRendererInfoField(std::vector<RendererInfoValue> list) {
    rendererInfo_.clear();
    for (const RendererInfoValue& v : list) rendererInfo_.push_back(Live(v, "m_RendererInfo"));
    recorded_ = true;
}

std::vector<ObjectRefValue> SceneLightmapData::LightmapCacheField() const {
    std::vector<ObjectRefValue> out;
    for (const Ref<Texture>& t : lightmapCache_) out.push_back({t.Id()});
    return out;
}

void SceneLightmapData::SetLightmapCacheField(std::vector<ObjectRefValue> list) {
    lightmapCache_ = Textures(list, "lightmapCache");
    recorded_ = true;
}

std::vector<ObjectRefValue> SceneLightmapData::LightmapDataField() const {
    std::vector<ObjectRefValue> out;
    for (const LightmapData& d : lightmapData_) out.push_back({d.lightmapColor.Id()});
    return out;
}

// Leaves recorded_ alone: SetUp rebuilds this list from lightmapCache_, so this field on its own
// gives it nothing to install.
void SceneLightmapData::SetLightmapDataField(std::vector<ObjectRefValue> list) {
    lightmapData_.clear();
    for (const Ref<Texture>& t : Textures(list, "lightmapData")) lightmapData_.push_back(LightmapData{t});
}

void SceneLightmapData::SetModeField(int mode) {
    // Checked before the cast, so lightmapsMode_ never takes a value such as 2 from a template. A
    // refused value changes neither the mode nor recorded_.
    if (mode != int(LightmapsMode::NonDirectional) && mode != int(LightmapsMode::CombinedDirectional)) {
        GetEngine().GetLog().Warning("Cannot set field 'lightmapsMode' of SceneLightmapData on '" +
                                     GetSceneObject().Name() + "': " + std::to_string(mode) +
                                     " is no light map mode (0 non-directional, 1 combined directional)");
        return;
    }
    lightmapsMode_ = LightmapsMode(mode);
    recorded_ = true;
}

void SceneLightmapData::SetTerrainField(ObjectRefValue ref) {
    Object* o = ResolveFieldObject(*this, ref.id);
    if (o && !o->Is<Terrain>()) RefuseFieldObject(*this, StaticType().name, "terrain", Terrain::StaticType().name);
    terrain_ = Cast<Terrain>(o);
    recorded_ = true;
}

RendererInfoValue SceneLightmapData::TerrainInfoField() const { return Stored(terrainRendererInfo_); }

// The renderer reference is converted like any other, although SetUp reads only the index and the
// offset and scale from here.
void SceneLightmapData::SetTerrainInfoField(RendererInfoValue info) {
    terrainRendererInfo_ = Live(info, "terrainRendererInfo");
    recorded_ = true;
}

void RegisterSceneLightmapData(ComponentRegistry& registry) {
    using S = SceneLightmapData;
    // The setters repeat these names in their messages, so a renamed field has to change in both
    // places.
    registry.Register<S>(Fields<S>()
                             .Property<&S::RendererInfoField, &S::SetRendererInfoField>("m_RendererInfo")
                             .Refers<Renderer>()
                             .Property<&S::LightmapCacheField, &S::SetLightmapCacheField>("lightmapCache")
                             .Refers<Texture>()
                             .Property<&S::LightmapDataField, &S::SetLightmapDataField>("lightmapData")
                             .Refers<Texture>()
                             .Property<&S::ModeField, &S::SetModeField>("lightmapsMode")
                             .Property<&S::TerrainField, &S::SetTerrainField>("terrain")
                             .Refers<Terrain>()
                             .Property<&S::TerrainInfoField, &S::SetTerrainInfoField>("terrainRendererInfo")
                             .Refers<Renderer>());
}

} // namespace lumbera
