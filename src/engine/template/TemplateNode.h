#pragma once

#include "engine/core/TypeInfo.h"
#include "engine/scene/FieldValue.h"

#include <optional>
#include <string>
#include <vector>

namespace lumbera {

// A reference as a template stores it. Inside the template ({"ref": "Child/Button", "component": "Button"}):
// a path from the template root ("" the root) and, optionally, the type name of the component meant on that
// object. To an asset ({"asset": "Icon", "bundle": "ui/icons"}): the asset's name and its bundle (empty: the
// template's own bundle, or for a built-in template its folder), found by the template's loader, which keeps
// the asset in `resolved`. Empty (null in the file) when absent.
struct TemplateRef {
    bool present = false;
    std::string path;
    std::string component;
    std::string asset;
    std::string bundle;
    const TypeInfo* assetType = nullptr; // the class the field takes; never null for an asset reference
    std::string where;                   // the JSON path of the reference, for messages
    ObjectRefValue resolved;

    bool IsAsset() const { return !asset.empty(); }
};

// One field value. For ObjectRef and ObjectRefList fields, refs holds the references (value is unused);
// they are resolved against the built copy when the template is instantiated.
struct TemplateField {
    std::string name;
    FieldKind kind = FieldKind::Any;
    FieldValue value;
    std::vector<TemplateRef> refs;
    bool isRef = false; // a reference kind (one or a list)
};

struct TemplateComponent {
    std::string type;
    bool enabled = true;
    std::vector<TemplateField> fields;
};

struct TemplateNode {
    std::string name;
    bool active = true;
    int layer = 0;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

// Calls fn on every asset reference of the tree, in tree order (a loader resolves them, a packer checks them).
template <class Node, class Fn> void ForEachAssetRef(Node& node, Fn&& fn) {
    for (auto& component : node.components)
        for (auto& field : component.fields)
            for (auto& ref : field.refs)
                if (ref.IsAsset()) fn(ref);
    for (auto& child : node.children) ForEachAssetRef(child, fn);
}

} // namespace lumbera
