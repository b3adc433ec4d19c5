#pragma once

#include "engine/assets/Texture.h"
#include "engine/scene/Ref.h"

#include <glm/vec4.hpp>

#include <map>
#include <optional>
#include <string>

namespace lumbera {

// Named shader values: colours, floats and textures, each kind with its own names. Materials keep their
// settings in one; property blocks keep their per-renderer overrides in one.
class MaterialProperties {
public:
    void SetColor(const std::string& name, const glm::vec4& c) { colors_[name] = c; }
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    // A null texture is kept as set (a block may override a material's texture with none).
    void SetTexture(const std::string& name, Texture* t) { textures_[name] = Ref<Texture>(t); }

    std::optional<glm::vec4> FindColor(const std::string& name) const;
    std::optional<float> FindFloat(const std::string& name) const;
    // Set and still alive; a texture set to none, or destroyed since, reads as not set.
    Texture* FindTexture(const std::string& name) const;
    bool HasTexture(const std::string& name) const { return textures_.contains(name); }
    bool Has(const std::string& name) const {
        return colors_.contains(name) || floats_.contains(name) || textures_.contains(name);
    }

    const std::map<std::string, glm::vec4>& Colors() const { return colors_; }
    const std::map<std::string, float>& Floats() const { return floats_; }
    const std::map<std::string, Ref<Texture>>& Textures() const { return textures_; }

    bool Empty() const { return colors_.empty() && floats_.empty() && textures_.empty(); }
    void Clear() {
        colors_.clear();
        floats_.clear();
        textures_.clear();
    }

private:
    std::map<std::string, glm::vec4> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Ref<Texture>> textures_;
};

// Per-renderer overrides of its materials' values, copied into a renderer and out of it, so one block can be
// reused for many renderers without any of them sharing it.
struct MaterialPropertyBlock {
    MaterialProperties values;
};

} // namespace lumbera
