#pragma once

#include "engine/assets/MaterialProperties.h"
#include "engine/scene/Asset.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// How a renderer's surface looks: a shader named by its text and the values it is given. "_Color" is the
// main colour and "_MainTex" the main texture; "_Tex_Color" is a second tint and "_Bing_power" (0 to 1) how
// frozen the surface looks, the names the game's creature shaders read, so the built-in drawing shows them too.
class Material : public Asset {
    LUMBERA_TYPE(Material, Asset)
public:
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kTint = "_Tex_Color";
    static constexpr const char* kFreeze = "_Bing_power";

    Material(Engine& engine, std::string name, std::string shader = {})
        : Asset(engine, std::move(name)), shader_(std::move(shader)) {}
    // Another material with the same shader and values (a renderer's own instance).
    Material(Engine& engine, std::string name, const Material& from)
        : Asset(engine, std::move(name)), shader_(from.shader_), values_(from.values_) {}

    const std::string& Shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    MaterialProperties& Values() { return values_; }
    const MaterialProperties& Values() const { return values_; }

    // A value that was never set reads as zero (a colour of zeros, no texture).
    glm::vec4 GetColor(const std::string& name) const { return values_.FindColor(name).value_or(glm::vec4(0.0f)); }
    void SetColor(const std::string& name, const glm::vec4& c) { values_.SetColor(name, c); }
    float GetFloat(const std::string& name) const { return values_.FindFloat(name).value_or(0.0f); }
    void SetFloat(const std::string& name, float v) { values_.SetFloat(name, v); }
    Texture* GetTexture(const std::string& name) const { return values_.FindTexture(name); }
    void SetTexture(const std::string& name, Texture* t) { values_.SetTexture(name, t); }
    bool HasProperty(const std::string& name) const { return values_.Has(name); }

    glm::vec4 Color() const { return GetColor(kColor); }
    void SetMainColor(const glm::vec4& c) { SetColor(kColor, c); }
    Texture* MainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(Texture* t) { SetTexture(kMainTex, t); }

    // How a texture property is laid over the UVs: uv * scale + offset, kept as the colour "<name>_ST"
    // (scale in x, y; offset in z, w), so copies and files carry it. Unset: scale (1, 1), offset (0, 0).
    glm::vec4 TextureScaleOffset(const std::string& name) const;
    glm::vec2 GetTextureScale(const std::string& name) const;
    void SetTextureScale(const std::string& name, const glm::vec2& scale);
    glm::vec2 GetTextureOffset(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const glm::vec2& offset);
    // Whether a scale or offset was ever set for that texture (the drawer then tiles it).
    bool HasTextureScaleOffset(const std::string& name) const { return values_.FindColor(name + "_ST").has_value(); }
    glm::vec2 MainTextureScale() const { return GetTextureScale(kMainTex); }
    void SetMainTextureScale(const glm::vec2& s) { SetTextureScale(kMainTex, s); }
    glm::vec2 MainTextureOffset() const { return GetTextureOffset(kMainTex); }
    void SetMainTextureOffset(const glm::vec2& o) { SetTextureOffset(kMainTex, o); }

private:
    std::string shader_;
    MaterialProperties values_;
};

// A texture a material file names: {"asset": "Fish"} (the file's own bundle) or {"asset": "Fish", "bundle":
// "fish/common"}; where is its JSON path.
struct MaterialTextureRef {
    std::string property;
    std::string asset;
    std::string bundle;
    std::string where;
};

// The content of an "X.mat.json" file: {"shader": "Unlit/Texture", "colors": {"_Color": [r, g, b, a]},
// "floats": {"_Cutoff": 0.5}, "textures": {"_MainTex": {"asset": "Fish"}}}; every member is optional.
struct MaterialData {
    std::string shader;
    MaterialProperties values; // colours and floats
    std::vector<MaterialTextureRef> textures;
};

// Null with error ("/colors/_Color: expected an array of 4 numbers") on bad JSON or a bad shape.
std::optional<MaterialData> ParseMaterialJson(std::string_view json, std::string& error);

} // namespace lumbera
