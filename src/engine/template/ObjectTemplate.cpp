/*
 * Turns a parsed template tree into live scene objects. Instantiate works in two passes over a
 * TreeBuilder: Build creates the objects and components and notes each one beside its template
 * source, then SetFields converts the stored values and hands them to the registered setters.
 * References are resolved in the second pass, when the whole copy exists, so they may point
 * forward in the tree. A BuildError from either pass ends in one log line and a null result, and
 * the tree joins its parent only at the very end.
 */
#include "engine/template/ObjectTemplate.h"

#include "engine/core/JsonReader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TreeBuilder.h"
#include "engine/template/TemplateParser.h"

#include <algorithm>

namespace lumbera {

namespace {

// A failure while building; the builder is dropped and the scene stays as it was.
struct BuildError {
    std::string why;
};

// The built counterpart of each template component, in tree order.
struct MadeComponent {
    const TemplateComponent* source;
    const ComponentType* type;
    Component* made;
    SceneObject* owner;
};

// What references resolve against: the built copy, and for assets the loader's finder.
struct RefContext {
    SceneObject& root;
    const ObjectTemplate::AssetFinder& findAsset;
};

// Prefers the asset found at load, then asks the finder, and otherwise gives an empty reference: a
// lost asset does not fail the build.
ObjectRefValue ResolveAsset(const TemplateRef& ref, const RefContext& ctx) {
    Object* found = ctx.root.Registry().Resolve(ref.resolved.id);
    if (found && !found->IsDestroyed()) return ref.resolved;
    // Destroyed since the template loaded (its bundle was unloaded): the loader may find it again.
    if (ctx.findAsset)
        if (Asset* again = ctx.findAsset(ref)) return {again->Id()};
    return {};
}

// An absent reference gives an empty value, while a path or component that cannot be found in the
// copy fails the build. An empty path means the copy's root, and an empty component name means the
// object itself.
ObjectRefValue Resolve(const TemplateRef& ref, const RefContext& ctx) {
    if (!ref.present) return {};
    if (ref.IsAsset()) return ResolveAsset(ref, ctx);
    SceneObject* target = ref.path.empty() ? &ctx.root : ctx.root.Find(ref.path);
    if (!target) throw BuildError{"no object '" + ref.path + "' in the copy"};
    if (ref.component.empty()) return {target->Id()};
    Component* c = target->GetComponent(std::string_view(ref.component));
    if (!c) throw BuildError{"the object '" + ref.path + "' has no " + ref.component};
    return {c->Id()};
}

// Plain values pass through unchanged. For reference kinds the stored value is copied and its
// references filled in from refs, so the template stays reusable for the next copy.
FieldValue Value(const TemplateField& field, const RefContext& ctx) {
    if (!field.isRef) return field.value;
    if (field.kind == FieldKind::ObjectRef) return field.refs.empty() ? ObjectRefValue{} : Resolve(field.refs[0], ctx);
    if (field.kind == FieldKind::PersistentCalls) {
        // refs holds each call's target, then its object argument.
        auto calls = std::get<std::vector<PersistentCall>>(field.value);
        // Call 0 uses refs 0 and 1, call 1 uses refs 2 and 3. The parser adds both entries for
        // every call, an absent one where there is no object argument.
        for (size_t i = 0; i < calls.size(); ++i) {
            calls[i].target = Resolve(field.refs[2 * i], ctx);
            calls[i].objectArgument = Resolve(field.refs[2 * i + 1], ctx);
        }
        return calls;
    }
    // refs holds each record's renderer, in order.
    if (field.kind == FieldKind::RendererInfo) {
        auto info = std::get<RendererInfoValue>(field.value);
        info.renderer = Resolve(field.refs[0], ctx);
        return info;
    }
    if (field.kind == FieldKind::RendererInfoList) {
        auto list = std::get<std::vector<RendererInfoValue>>(field.value);
        for (size_t i = 0; i < list.size(); ++i) list[i].renderer = Resolve(field.refs[i], ctx);
        return list;
    }
    // What is left is the reference list. Null entries stay in it as empty references, so
    // positions match the file.
    std::vector<ObjectRefValue> list;
    for (const TemplateRef& r : field.refs) list.push_back(Resolve(r, ctx));
    return list;
}

// Goes depth first, each object's components before its children. The made entries point into the
// template's own nodes, which therefore must stay unchanged until SetFields is done.
void Build(TreeBuilder& builder, const ComponentRegistry& types, const TemplateNode& node, SceneObject* parent,
           std::vector<MadeComponent>& made) {
    SceneObject* object = builder.AddObject(node.name, parent, node.active, node.layer);
    for (const TemplateComponent& tc : node.components) {
        // Looked up again by name, as the registry may differ from the one the template was parsed
        // against.
        const ComponentType* type = types.Find(tc.type);
        if (!type) throw BuildError{"component type '" + tc.type + "' is not registered"};
        Component* c = builder.AddComponent(*object, *type);
        // Not yet attached, so this only records the flag.
        if (!tc.enabled) c->SetEnabled(false);
        made.push_back({&tc, type, c, object});
    }
    for (const TemplateNode& child : node.children) Build(builder, types, child, object, made);
}

// Applies only the fields the template lists; the others keep what the component set itself.
void SetFields(const std::vector<MadeComponent>& made, const RefContext& ctx) {
    for (const MadeComponent& m : made) {
        for (const TemplateField& field : m.source->fields) {
            auto d = std::find_if(m.type->fields.begin(), m.type->fields.end(),
                                  [&](const FieldDescriptor& f) { return f.name == field.name; });
            if (d == m.type->fields.end())
                throw BuildError{m.source->type + " has no field '" + field.name + "' any more"};
            FieldValue value = Value(field, ctx);
            // A setter may reject a value by throwing. That becomes a BuildError naming the field,
            // type and object, so Instantiate can report it like any other failure.
            try {
                d->set(*m.made, value);
            } catch (const std::exception& e) {
                throw BuildError{"field '" + field.name + "' of " + m.source->type + " on '" + m.owner->Name() +
                                 "' refused its value: " + e.what()};
            }
        }
    }
}

} // namespace

ObjectTemplate::ObjectTemplate(Engine& engine, std::string name, std::string origin, TemplateNode root)
    : Asset(engine, std::move(name)), origin_(std::move(origin)), root_(std::move(root)) {}

ObjectTemplate* ObjectTemplate::Parse(Engine& engine, std::string name, std::string origin, std::string_view json,
                                      std::string& error) {
    try {
        // Parsing comes before origin is moved away, because the error message below still needs
        // it.
        TemplateNode root = ParseTemplate(engine.ComponentTypes(), json);
        return engine.CreateAsset<ObjectTemplate>(std::move(name), std::move(origin), std::move(root));
    } catch (const JsonError& e) {
        error = origin + ": " + e.what();
        return nullptr;
    }
}

// The copy is built with no parent, which is passed only to Finish. On failure the function
// returns before that, so the parent is not touched.
SceneObject* ObjectTemplate::Instantiate(SceneObject* parent) const {
    Engine& engine = GetEngine();
    auto fail = [&](const std::string& why) -> SceneObject* {
        engine.GetLog().Error("Failed to instantiate " + origin_ + ": " + why);
        return nullptr;
    };
    if (IsDestroyed()) return fail("the template was destroyed");
    if (parent && parent->IsDestroyed()) return fail("the parent '" + parent->Name() + "' was destroyed");
    TreeBuilder builder(engine);
    std::vector<MadeComponent> made;
    try {
        Build(builder, engine.ComponentTypes(), root_, nullptr, made);
        // Needs Build to have run, since the root it dereferences is made there.
        SetFields(made, RefContext{*builder.Root(), findAsset_});
    } catch (const BuildError& e) {
        return fail(e.why);
    }
    return builder.Finish(parent);
}

} // namespace lumbera
