#pragma once

#include "engine/scene/Asset.h"
#include "engine/template/TemplateNode.h"

#include <functional>
#include <string>
#include <string_view>

namespace lumbera {

class SceneObject;

// A parsed and validated object tree (a "*.template.json" file). Instantiate builds a fresh copy in the scene;
// the template itself never is in the scene.
//
// File shape: {"name", "active", "layer", "components": [{"type", "enabled", "fields": {...}}], "children": [...]}.
// Field values follow the field's kind: Bool true/false; Int an integer; Double a number; String a string;
// Vec2/3/4 arrays of 2/3/4 numbers; Quat [x, y, z, w] or {"euler": [x, y, z]} (degrees); ObjectRef
// {"ref": "Child/Button", "component": "TypeName"} (path from the template root, "" the root; no component:
// the object itself), or for a field that takes an asset {"asset": "Icon"} (the template's own bundle) or
// {"asset": "Icon", "bundle": "ui/icons"}, or null; ObjectRefList an array of those; StringList an array of
// strings; PersistentCalls an array of {"target": {"ref": path, "component": "TypeName"}, "method": "Name"}
// with an optional fixed "argument" (a bool, a number or a reference), the method one the type registered;
// NumberList an array of numbers; RendererInfo {"renderer": reference or null, "lightmapIndex": n,
// "lightmapOffsetScale": [sx, sy, ox, oy]} (each key optional); RendererInfoList an array of those. Asset references
// are found by the template's loader (see LinkTemplateAssets); a template parsed from text alone leaves them empty.
class ObjectTemplate : public Asset {
    LUMBERA_TYPE(ObjectTemplate, Asset)
public:
    // origin names the template in messages, e.g. "Template 'Window' in bundle 'ui/login'".
    ObjectTemplate(Engine& engine, std::string name, std::string origin, TemplateNode root);

    // Parses and validates against the engine's component types. Null, with error set to one line
    // ("<origin>: /children/0/components/1/fields/delayTime: expected a number"), on failure.
    static ObjectTemplate* Parse(Engine& engine, std::string name, std::string origin, std::string_view json,
                                 std::string& error);

    // A new copy under parent (null: a root object). Components see their fields set, and references inside
    // the copy point at the copy, by their creation moment. Null and one log line when it cannot be built;
    // nothing is left in the scene then.
    SceneObject* Instantiate(SceneObject* parent = nullptr) const;

    const TemplateNode& Root() const { return root_; }
    const std::string& Origin() const { return origin_; }

    // Finds an asset reference's asset again when the one found at load was destroyed since (its bundle was
    // unloaded); null when it cannot. Set by the template's loader.
    using AssetFinder = std::function<Asset*(const TemplateRef&)>;
    void SetAssetFinder(AssetFinder finder) { findAsset_ = std::move(finder); }

private:
    std::string origin_;
    TemplateNode root_;
    AssetFinder findAsset_;
};

} // namespace lumbera
