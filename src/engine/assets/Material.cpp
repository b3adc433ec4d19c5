/*
 * Reads and writes a material's texture tiling through its colour values, and parses material
 * files into plain data. The tiling accessors all go through TextureScaleOffset, so scale and
 * offset share one four-part colour and each setter must carry over the half it does not change.
 * ParseMaterialJson creates no Material: it returns the values together with texture names that
 * still have to be looked up.
 */
#include "engine/assets/Material.h"

#include "engine/core/JsonReader.h"

namespace lumbera {

glm::vec4 Material::TextureScaleOffset(const std::string& name) const {
    return values_.FindColor(name + "_ST").value_or(glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
}
glm::vec2 Material::GetTextureScale(const std::string& name) const {
    const glm::vec4 st = TextureScaleOffset(name);
    return {st.x, st.y};
}
// Setting scale (2, 3) on an unset name stores (2, 3, 0, 0); a later SetTextureOffset of (0.5, 0)
// turns that into (2, 3, 0.5, 0).
void Material::SetTextureScale(const std::string& name, const glm::vec2& scale) {
    const glm::vec4 st = TextureScaleOffset(name);
    values_.SetColor(name + "_ST", {scale.x, scale.y, st.z, st.w});
}
glm::vec2 Material::GetTextureOffset(const std::string& name) const {
    const glm::vec4 st = TextureScaleOffset(name);
    return {st.z, st.w};
}
void Material::SetTextureOffset(const std::string& name, const glm::vec2& offset) {
    const glm::vec4 st = TextureScaleOffset(name);
    values_.SetColor(name + "_ST", {st.x, st.y, offset.x, offset.y});
}

namespace {

// The members of an optional object member, each with its JSON path.
template <class Fn> void ForEachMember(const JsonAt& root, std::string_view key, Fn fn) {
    if (!root.Has(key)) return;
    JsonAt object = root[key];
    object.ExpectObject();
    for (const auto& [name, value] : object.Value().items()) {
        // Fails at the enclosing object's path, because an empty name would add nothing readable
        // to its own.
        if (name.empty()) object.Fail("a property without a name");
        fn(name, object[name]);
    }
}

} // namespace

std::optional<MaterialData> ParseMaterialJson(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        // The root path is empty, so a member's path starts with its slash, as in
        // "/colors/_Color".
        JsonAt root(doc, "");
        root.ExpectObject();
        MaterialData m;
        m.shader = root.StringOr("shader", "");
        ForEachMember(root, "colors", [&](const std::string& name, const JsonAt& at) {
            const std::vector<float> c = at.Floats(4);
            m.values.SetColor(name, {c[0], c[1], c[2], c[3]});
        });
        ForEachMember(root, "floats",
                      [&](const std::string& name, const JsonAt& at) { m.values.SetFloat(name, float(at.Number())); });
        ForEachMember(root, "textures", [&](const std::string& name, const JsonAt& at) {
            at.ExpectObject();
            // The JSON path is stored with the reference, so a problem found after parsing can
            // still be reported by its place in the file.
            MaterialTextureRef ref{name, at["asset"].String(), at.StringOr("bundle", ""), at.Where()};
            if (ref.asset.empty()) at["asset"].Fail("empty asset name");
            m.textures.push_back(std::move(ref));
        });
        return m;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace lumbera
