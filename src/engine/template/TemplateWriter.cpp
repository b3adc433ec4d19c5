/*
 * Turns a scene object tree into indented JSON text. WriteTemplate makes a Writer for the one call
 * and asks it for the node of the root, which recurses through the children. Each component field
 * is read by its descriptor's getter and goes through Value, which picks the JSON shape from the
 * type held. References met there become paths measured from the same root, so a subtree's result
 * depends on the root the Writer was given.
 */
#include "engine/template/TemplateWriter.h"

#include "engine/core/JsonReader.h"
#include "engine/core/ObjectRegistry.h"
#include "engine/scene/Asset.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

#include <optional>
#include <type_traits>
#include <variant>

namespace lumbera {

namespace {

using nlohmann::json;

// Holds references to its three arguments and copies none of them, so it must not outlive the call
// that made it.
class Writer {
public:
    Writer(const SceneObject& root, const ComponentRegistry& types,
           const std::function<std::string(const Asset&)>& bundleOf)
        : root_(root), types_(types), bundleOf_(bundleOf) {}

    json Node(const SceneObject& object) const {
        json node = {{"name", object.Name()}, {"active", object.ActiveSelf()}, {"layer", object.Layer()}};
        json components = json::array();
        for (const auto& c : object.Components()) {
            const ComponentType* type = types_.Find(c->Type());
            // A destroyed component is dropped here, and Reference writes null for pointers to it,
            // so the file names no component that it lacks.
            if (!type || c->IsDestroyed()) continue;
            json fields = json::object();
            // A getter that yields no value gives a discarded json, and the field is left out. A
            // reference that cannot be written gives null instead, which is kept as the field's
            // value.
            for (const FieldDescriptor& d : type->fields)
                if (json v = Value(d.get(*c)); !v.is_discarded()) fields[d.name] = std::move(v);
            components.push_back({{"type", type->type->name}, {"enabled", c->Enabled()}, {"fields", fields}});
        }
        node["components"] = std::move(components);
        json children = json::array();
        // Skipping a destroyed child skips its whole subtree. The root itself is not tested.
        for (size_t i = 0; i < object.ChildCount(); ++i)
            if (const SceneObject* child = object.Child(i); child && !child->IsDestroyed())
                children.push_back(Node(*child));
        node["children"] = std::move(children);
        return node;
    }

private:
    // The path from the root to an object of the tree, or nothing when it lies outside.
    std::optional<std::string> PathOf(const SceneObject& object) const {
        // The root's path is the empty string, which differs from nullopt: one names the root, the
        // other means outside the tree.
        if (&object == &root_) return std::string();
        // Checked before the walk, which would otherwise run past the top and return a path that
        // does not start at this root.
        if (!object.IsDescendantOf(root_)) return std::nullopt;
        // Built from the object upwards, without the root's name: for Button under Panel under the
        // root, "Button" becomes "Panel/Button".
        std::string path = object.Name();
        for (const SceneObject* up = object.Parent(); up && up != &root_; up = up->Parent())
            path = up->Name() + "/" + path;
        return path;
    }

    json Reference(const ObjectRefValue& ref) const {
        // Ids are looked up in the root's registry; one that no longer resolves is written as
        // null.
        const Object* o = root_.Registry().Resolve(ref.id);
        if (!o || o->IsDestroyed()) return nullptr;
        // An asset is written by name and needs no place in the tree, so it is handled before the
        // path cases.
        if (const auto* asset = Cast<Asset>(o)) {
            json r = {{"asset", asset->Name()}};
            if (bundleOf_)
                if (std::string bundle = bundleOf_(*asset); !bundle.empty()) r["bundle"] = bundle;
            return r;
        }
        // A component is found again through its owner's path plus its type name, so an owner
        // outside the tree makes the reference null.
        if (const auto* c = Cast<Component>(o)) {
            auto path = PathOf(c->GetSceneObject());
            if (!path) return nullptr;
            return {{"ref", *path}, {"component", c->Type().name}};
        }
        if (const auto* object = Cast<SceneObject>(o))
            if (auto path = PathOf(*object)) return {{"ref", *path}};
        return nullptr;
    }

    template <class V> static json Vector(const V& v) {
        json a = json::array();
        // The length comes from the glm type, so a vec2 gives two numbers and a vec4 four.
        for (int i = 0; i < V::length(); ++i) a.push_back(v[i]);
        return a;
    }

    json Info(const RendererInfoValue& info) const {
        return {{"renderer", Reference(info.renderer)},
                {"lightmapIndex", info.lightmapIndex},
                {"lightmapOffsetScale", Vector(info.lightmapOffsetScale)}};
    }

    json Call(const PersistentCall& call) const {
        json c = {{"target", Reference(call.target)}, {"method", call.method}};
        switch (call.argumentKind) {
        case MethodArgKind::None:
            // Without an argument the "argument" key is absent; an object argument that cannot be
            // written leaves the key with null.
            break;
        case MethodArgKind::Bool:
            c["argument"] = call.boolArgument;
            break;
        case MethodArgKind::Float:
            c["argument"] = call.floatArgument;
            break;
        case MethodArgKind::Object:
            c["argument"] = Reference(call.objectArgument);
            break;
        }
        return c;
    }

    // The field's value as the file holds it; discarded for a field without one.
    template <class L, class F> static json List(const L& list, F each) {
        // Starting from an array makes an empty list come out as [], where a default json would be
        // null.
        json a = json::array();
        for (const auto& item : list) a.push_back(each(item));
        return a;
    }

    // The branch is chosen at compile time for each type the variant can hold. A new type with no
    // branch of its own falls to the last one and must convert to json by itself. Quaternions are
    // written as x, y, z, w by member name, whatever order glm stores them in.
    json Value(const FieldValue& value) const {
        return std::visit(
            [&](const auto& v) -> json {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    return json(json::value_t::discarded);
                else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> ||
                                   std::is_same_v<V, glm::vec4>)
                    return Vector(v);
                else if constexpr (std::is_same_v<V, glm::quat>)
                    return json::array({v.x, v.y, v.z, v.w});
                else if constexpr (std::is_same_v<V, ObjectRefValue>)
                    return Reference(v);
                else if constexpr (std::is_same_v<V, RendererInfoValue>)
                    return Info(v);
                else if constexpr (std::is_same_v<V, std::vector<ObjectRefValue>>)
                    return List(v, [&](const ObjectRefValue& r) { return Reference(r); });
                else if constexpr (std::is_same_v<V, std::vector<RendererInfoValue>>)
                    return List(v, [&](const RendererInfoValue& i) { return Info(i); });
                else if constexpr (std::is_same_v<V, std::vector<PersistentCall>>)
                    return List(v, [&](const PersistentCall& c) { return Call(c); });
                else
                    return json(v); // bool, number, text, and lists of numbers or texts
            },
            value);
    }

    const SceneObject& root_;
    const ComponentRegistry& types_;
    // May be bound to the empty default argument of WriteTemplate, a temporary that lives until
    // that call's full expression ends.
    const std::function<std::string(const Asset&)>& bundleOf_;
};

} // namespace

std::string WriteTemplate(const SceneObject& root, const ComponentRegistry& types,
                          const std::function<std::string(const Asset&)>& bundleOf) {
    // Keys come out in alphabetical order, since nlohmann::json keeps objects sorted. dump throws
    // if a string is not valid UTF-8.
    return Writer(root, types, bundleOf).Node(root).dump(2);
}

} // namespace lumbera
