#pragma once

#include "content/RendererInfo.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Terrain.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldValue.h"

#include <vector>

namespace lumbera {

class ComponentRegistry;

// The baked light maps of a scene template, on its root. SaveData records the engine's installed light maps,
// their mode, and the part every light-mapped mesh renderer (and the first terrain) below uses; the
// template stores that. When a copy is made, SetUp installs the recorded light maps as the engine's list
// (replacing whatever an earlier scene installed) and points every recorded renderer that still exists back
// at its part.
//
// A component that has recorded nothing (added at run time, its fields never set) installs nothing, so it
// can be added to a finished scene to take its snapshot.
class SceneLightmapData : public Component {
    LUMBERA_TYPE(SceneLightmapData, Component)
public:
    using Component::Component;

    void Awake() override { SetUp(); }
    bool Steps() const override { return false; }

    void SetUp();
    void SaveData();

    const std::vector<RendererInfo>& RendererInfos() const { return rendererInfo_; }
    std::vector<Texture*> LightmapCache() const;
    const std::vector<LightmapData>& Lightmaps() const { return lightmapData_; }
    LightmapsMode Mode() const { return lightmapsMode_; }
    Terrain* GetTerrain() const { return terrain_.Get(); }
    const RendererInfo& TerrainRendererInfo() const { return terrainRendererInfo_; }

private:
    friend void RegisterSceneLightmapData(ComponentRegistry& registry);

    // The stored forms of the fields.
    std::vector<RendererInfoValue> RendererInfoField() const;
    void SetRendererInfoField(std::vector<RendererInfoValue> list);
    std::vector<ObjectRefValue> LightmapCacheField() const;
    void SetLightmapCacheField(std::vector<ObjectRefValue> list);
    std::vector<ObjectRefValue> LightmapDataField() const;
    void SetLightmapDataField(std::vector<ObjectRefValue> list);
    int ModeField() const { return int(lightmapsMode_); }
    void SetModeField(int mode);
    ObjectRefValue TerrainField() const { return {terrain_.Id()}; }
    void SetTerrainField(ObjectRefValue ref);
    RendererInfoValue TerrainInfoField() const;
    void SetTerrainInfoField(RendererInfoValue info);

    RendererInfoValue Stored(const RendererInfo& info) const;
    RendererInfo Live(const RendererInfoValue& value, const char* field);
    std::vector<Ref<Texture>> Textures(const std::vector<ObjectRefValue>& list, const char* field);

    std::vector<RendererInfo> rendererInfo_;
    std::vector<Ref<Texture>> lightmapCache_;
    std::vector<LightmapData> lightmapData_;
    LightmapsMode lightmapsMode_ = LightmapsMode::NonDirectional;
    Ref<Terrain> terrain_;
    RendererInfo terrainRendererInfo_;
    bool recorded_ = false; // a field was set (by a template or by SaveData)
};

// Registers the component with its template fields.
void RegisterSceneLightmapData(ComponentRegistry& registry);

} // namespace lumbera
