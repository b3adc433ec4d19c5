/*
 * Reads template JSON into a TemplateNode tree and checks it against the registered component
 * types. Parser::Node recurses through the objects, ParseComponent looks up each type, and
 * ParseField reads a value according to its field's kind. References inside the template can point
 * at objects not read yet, so ParseRef collects them and CheckRefs tests them once the tree is
 * complete. Asset references are checked only for shape here and are left for the template's
 * loader. Errors are thrown with the JSON path of the offending value, and the first one ends the
 * parse.
 */
#include "engine/template/TemplateParser.h"

#include "engine/core/JsonReader.h"
#include "engine/scene/Asset.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PersistentCalls.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace lumbera {

namespace {

// Makes a misspelt optional key an error; otherwise its default would silently apply. The failure
// is placed at the key itself, not at the object around it.
void RejectUnknownKeys(const JsonAt& at, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : at.Value().items())
        if (std::find(known.begin(), known.end(), key) == known.end()) at[key].Fail("unknown key '" + key + "'");
}

// Asks for exactly as many numbers as the vector has components, 3 for a vec3, and the loop relies
// on getting that many.
template <class Vec> Vec ReadVec(const JsonAt& at) {
    std::vector<float> n = at.Floats(size_t(Vec::length()));
    Vec v;
    for (int i = 0; i < Vec::length(); ++i) v[i] = n[size_t(i)];
    return v;
}

glm::quat ReadQuat(const JsonAt& at) {
    if (at.Value().is_object()) {
        RejectUnknownKeys(at, {"euler"});
        // Reached by an empty object, as other keys were refused just above.
        if (!at.Has("euler")) at.Fail("expected [x, y, z, w] or {\"euler\": [x, y, z]}");
        return Transform::EulerToQuat(ReadVec<glm::vec3>(at["euler"]));
    }
    // The length is checked here, before ReadVec, so that the message can name both accepted
    // forms.
    if (!at.Value().is_array() || at.Size() != 4) at.Fail("expected [x, y, z, w] or {\"euler\": [x, y, z]}");
    glm::vec4 v = ReadVec<glm::vec4>(at);
    // The file puts w last but the constructor takes it first: [0, 0, 0, 1] becomes quat(1, 0, 0,
    // 0), no rotation.
    return glm::quat(v.w, v.x, v.y, v.z);
}

// Tests only that a key is present; ParseRef checks the contents.
bool LooksLikeRef(const nlohmann::json& v) { return v.is_object() && (v.contains("ref") || v.contains("asset")); }

// A null type, meaning any reference, counts as not an asset type; callers test for null
// separately.
bool IsAssetType(const TypeInfo* type) { return type && type->IsA(Asset::StaticType()); }

constexpr std::string_view kObjectRefShape = "{\"ref\": \"path\"}";
constexpr std::string_view kAssetRefShape = "{\"asset\": \"Name\"} or {\"asset\": \"Name\", \"bundle\": \"name\"}";

class Parser {
public:
    // Far deeper than any screen; bounds the recursion of parsing and building.
    static constexpr int kMaxDepth = 256;

    explicit Parser(const ComponentRegistry& types) : types_(types) {}

    // Reads one object and, through itself, its children. Components and children keep their file
    // order, which is also the order Build creates them in.
    TemplateNode Node(const JsonAt& at, int depth = 0) {
        at.ExpectObject();
        // The root has depth 0, so depths 0 to 255 pass and a node at 256 fails before its own
        // children are read.
        if (depth >= kMaxDepth) at.Fail("the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
        RejectUnknownKeys(at, {"name", "active", "layer", "components", "children"});
        TemplateNode node;
        node.name = at["name"].String();
        node.active = at.BoolOr("active", true);
        int64_t layer = at.IntegerOr("layer", 0);
        // Tested as a 64-bit number, before the cast to int could turn a huge value into one that
        // looks valid.
        if (layer < 0 || layer > 31) at["layer"].Fail("expected a layer from 0 to 31");
        node.layer = int(layer);
        if (at.Has("components")) {
            JsonAt list = at["components"];
            list.ExpectArray();
            for (size_t i = 0; i < list.Size(); ++i) node.components.push_back(ParseComponent(list[i]));
        }
        if (at.Has("children")) {
            JsonAt list = at["children"];
            list.ExpectArray();
            for (size_t i = 0; i < list.Size(); ++i) node.children.push_back(Node(list[i], depth + 1));
        }
        return node;
    }

    // Run it after Node has returned for the root, on that same tree. It throws at the first
    // reference whose object or component is missing, using the JSON path saved with the
    // reference.
    void CheckRefs(const TemplateNode& root) const {
        for (const TemplateRef& ref : refs_) {
            const TemplateNode* target = FindNode(root, ref.path);
            if (!target) throw JsonError(ref.where + ": no object '" + ref.path + "' in the template");
            if (!ref.component.empty() && !HasComponent(*target, ref.component))
                throw JsonError(ref.where + ": the object '" + ref.path + "' has no " + ref.component);
        }
    }

private:
    // The type has to be known before the fields, because its descriptors decide how each value is
    // read.
    TemplateComponent ParseComponent(const JsonAt& at) {
        at.ExpectObject();
        RejectUnknownKeys(at, {"type", "enabled", "fields"});
        TemplateComponent c;
        c.type = at["type"].String();
        const ComponentType* type = types_.Find(c.type);
        // Fail must not return: type is dereferenced below.
        if (!type) at["type"].Fail("unknown component type '" + c.type + "'");
        c.enabled = at.BoolOr("enabled", true);
        if (at.Has("fields")) {
            JsonAt fields = at["fields"];
            fields.ExpectObject();
            // The JSON library keeps object keys sorted, so fields are stored, and later set, in
            // order of their names and not as written in the file.
            for (const auto& item : fields.Value().items()) {
                const std::string& key = item.key();
                auto d = std::find_if(type->fields.begin(), type->fields.end(),
                                      [&](const FieldDescriptor& f) { return f.name == key; });
                if (d == type->fields.end()) fields[key].Fail(c.type + " has no field '" + key + "'");
                c.fields.push_back(ParseField(fields[key], *d));
            }
        }
        return c;
    }

    // Fills value for plain kinds and refs for references; calls and renderer records use both,
    // with the references kept apart until a copy exists to resolve them against.
    TemplateField ParseField(const JsonAt& at, const FieldDescriptor& d) {
        TemplateField f;
        f.name = d.name;
        // The guessed kind is stored in place of Any, so instantiation treats the field just like
        // one declared with that kind.
        f.kind = d.kind == FieldKind::Any ? GuessKind(at.Value()) : d.kind;
        switch (f.kind) {
        case FieldKind::Any:
            // Any is left only when the guess found no match, for example for null, so the field
            // holds an empty value.
            f.value = std::monostate{};
            break;
        case FieldKind::Bool:
            f.value = at.Bool();
            break;
        case FieldKind::Int:
            f.value = at.Integer();
            break;
        case FieldKind::Double:
            f.value = at.Number();
            break;
        case FieldKind::String:
            f.value = at.String();
            break;
        case FieldKind::Vec2:
            f.value = ReadVec<glm::vec2>(at);
            break;
        case FieldKind::Vec3:
            f.value = ReadVec<glm::vec3>(at);
            break;
        case FieldKind::Vec4:
            f.value = ReadVec<glm::vec4>(at);
            break;
        case FieldKind::Quat:
            f.value = ReadQuat(at);
            break;
        case FieldKind::ObjectRef:
            f.isRef = true;
            // A null adds an absent reference, so refs has one entry here in either case.
            f.refs.push_back(ParseRef(at, d.refType));
            break;
        case FieldKind::ObjectRefList:
            f.isRef = true;
            at.ExpectArray();
            // Null entries are added as absent references, which keeps each item's position in the
            // list.
            for (size_t i = 0; i < at.Size(); ++i) f.refs.push_back(ParseRef(at[i], d.refType));
            break;
        case FieldKind::PersistentCalls:
            f.isRef = true;
            f.value = ParseCalls(at, d, f.refs);
            break;
        case FieldKind::NumberList: {
            at.ExpectArray();
            std::vector<double> list;
            for (size_t i = 0; i < at.Size(); ++i) list.push_back(at[i].Number());
            f.value = std::move(list);
            break;
        }
        case FieldKind::RendererInfo:
            f.isRef = true;
            f.value = ParseRendererInfo(at, d, f.refs);
            break;
        case FieldKind::RendererInfoList: {
            f.isRef = true;
            at.ExpectArray();
            std::vector<RendererInfoValue> list;
            // Each record adds exactly one reference, so record i finds its renderer at refs[i].
            for (size_t i = 0; i < at.Size(); ++i) list.push_back(ParseRendererInfo(at[i], d, f.refs));
            f.value = std::move(list);
            break;
        }
        case FieldKind::StringList: {
            at.ExpectArray();
            std::vector<std::string> list;
            for (size_t i = 0; i < at.Size(); ++i) list.push_back(at[i].String());
            f.value = std::move(list);
            break;
        }
        }
        return f;
    }

    // {"renderer": {"ref": "path", "component": "MeshRenderer"}, "lightmapIndex": 0, "lightmapOffsetScale": [sx, sy,
    // ox, oy]}, every key optional; the renderer's reference is appended to refs (an absent one for none).
    RendererInfoValue ParseRendererInfo(const JsonAt& at, const FieldDescriptor& d, std::vector<TemplateRef>& refs) {
        at.ExpectObject();
        RejectUnknownKeys(at, {"renderer", "lightmapIndex", "lightmapOffsetScale"});
        RendererInfoValue info;
        // An entry is added even without a renderer, or the later records would be paired with the
        // wrong reference. A field that names no type of its own takes any component.
        refs.push_back(at.Has("renderer") ? ParseRef(at["renderer"], d.refType ? d.refType : &Component::StaticType())
                                          : TemplateRef{});
        // Without the key the index is -1.
        int64_t index = at.IntegerOr("lightmapIndex", -1);
        // The number is read as 64 bits, so one beyond the 32-bit range is refused here and not
        // cut down later.
        if (index < INT32_MIN || index > INT32_MAX)
            at["lightmapIndex"].Fail("expected a signed 32-bit light map index");
        info.lightmapIndex = index;
        if (at.Has("lightmapOffsetScale")) info.lightmapOffsetScale = ReadVec<glm::vec4>(at["lightmapOffsetScale"]);
        return info;
    }

    // The calls, with each one's target and object argument appended to refs (an absent one for none).
    std::vector<PersistentCall> ParseCalls(const JsonAt& at, const FieldDescriptor& d, std::vector<TemplateRef>& refs) {
        // Each call is read whole and checked before anything is added, and then adds two
        // references and one call.
        at.ExpectArray();
        std::vector<PersistentCall> calls;
        for (size_t i = 0; i < at.Size(); ++i) {
            JsonAt item = at[i];
            item.ExpectObject();
            RejectUnknownKeys(item, {"target", "method", "argument"});
            PersistentCall call;
            TemplateRef target = ParseRef(item["target"], &Component::StaticType());
            // A null target or one without a component name is refused, as the method is looked up
            // on that component's type.
            if (!target.present || target.component.empty())
                item["target"].Fail("expected a reference to a component {\"ref\": \"path\", \"component\": \"Type\"}");
            call.method = item["method"].String();
            TemplateRef argument;
            // Without an argument the call keeps its default argument kind, and an absent
            // reference takes the argument's place in refs.
            if (item.Has("argument")) {
                JsonAt arg = item["argument"];
                if (arg.Value().is_boolean()) {
                    call.argumentKind = MethodArgKind::Bool;
                    call.boolArgument = arg.Bool();
                } else if (arg.Value().is_number()) {
                    // Whole numbers come here too, so 3 is stored as 3.0.
                    call.argumentKind = MethodArgKind::Float;
                    call.floatArgument = arg.Number();
                } else if (LooksLikeRef(arg.Value())) {
                    call.argumentKind = MethodArgKind::Object;
                    argument = ParseRef(arg, &Object::StaticType());
                } else {
                    arg.Fail("expected a bool, a number or a reference {\"ref\": \"path\"}");
                }
            }
            // Comes after the argument is read, because the check looks at the call with its
            // argument kind filled in. The target component itself is confirmed later by
            // CheckRefs.
            std::string why = CheckPersistentCall(types_, target.component, call, d.callArg);
            if (!why.empty()) item["method"].Fail(why);
            // Target first, then argument: instantiation reads them as refs[2 * i] and refs[2 * i
            // + 1].
            refs.push_back(std::move(target));
            refs.push_back(std::move(argument));
            calls.push_back(std::move(call));
        }
        return calls;
    }

    // A reference to an object of the template or to an asset; refType (null: any) tells which the field takes.
    TemplateRef ParseRef(const JsonAt& at, const TypeInfo* refType) {
        // Null is a valid way to write no reference, whatever type the field takes.
        if (at.Value().is_null()) return {};
        const bool asset = IsAssetType(refType);
        const std::string shape = !refType ? std::string(kObjectRefShape) + " or {\"asset\": \"Name\"},"
                                  : asset  ? std::string(kAssetRefShape) + ","
                                           : std::string(kObjectRefShape);
        if (!LooksLikeRef(at.Value()))
            at.Fail(std::string(asset ? "expected an asset reference " : "expected a reference ") + shape + " or null");
        TemplateRef r;
        r.present = true;
        r.where = at.Where();
        // If both keys are given this branch wins, and "ref" is then refused as an unknown key.
        if (at.Has("asset")) {
            if (refType && !asset)
                at.Fail("expected a reference " + std::string(kObjectRefShape) + " to an object of the template: a " +
                        std::string(refType->name) + " is no asset");
            RejectUnknownKeys(at, {"asset", "bundle"});
            r.asset = at["asset"].String();
            // An empty name cannot be let through: IsAsset tests for a non-empty one, so the
            // reference would pass for one to the template's root.
            if (r.asset.empty()) at["asset"].Fail("expected the name of an asset");
            if (at.Has("bundle")) {
                r.bundle = at["bundle"].String();
                // An empty bundle already stands for the template's own, which is written by
                // leaving the key out.
                if (r.bundle.empty()) at["bundle"].Fail("expected the name of a bundle");
            }
            // A field that takes any reference still gets a type here, so that assetType is set
            // for every asset reference.
            r.assetType = refType ? refType : &Asset::StaticType();
            return r;
        }
        // The value has "ref" but the field wants an asset, so the message shows the right form.
        if (asset)
            at.Fail("expected an asset reference " + std::string(kAssetRefShape) + ": a " + std::string(refType->name) +
                    " is an asset");
        RejectUnknownKeys(at, {"ref", "component"});
        r.path = at["ref"].String();
        r.component = at.StringOr("component", "");
        // A copy is kept, because the original is moved about as the tree's vectors grow.
        refs_.push_back(r); // checked once the whole tree is read
        return r;
    }

    // A field that checks its own values gets what the JSON looks like.
    static FieldKind GuessKind(const nlohmann::json& v) {
        if (v.is_boolean()) return FieldKind::Bool;
        // Must come before the general number test, which integers also pass: 3 is an Int, 3.0 a
        // Double.
        if (v.is_number_integer() || v.is_number_unsigned()) return FieldKind::Int;
        if (v.is_number()) return FieldKind::Double;
        if (v.is_string()) return FieldKind::String;
        if (LooksLikeRef(v)) return FieldKind::ObjectRef;
        // Only the euler form is guessed as a rotation; four plain numbers become a Vec4 below.
        if (v.is_object() && v.contains("euler")) return FieldKind::Quat;
        // An empty array has to be kept out, since all_of is true for no elements and would match
        // the first list test it met.
        if (v.is_array() && !v.empty()) {
            if (std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_number(); })) {
                if (v.size() == 2) return FieldKind::Vec2;
                if (v.size() == 3) return FieldKind::Vec3;
                if (v.size() == 4) return FieldKind::Vec4;
            }
            if (std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_string(); }))
                return FieldKind::StringList;
            // Nulls are allowed among the references, so [null] counts as a reference list as
            // well.
            if (std::all_of(v.begin(), v.end(), [](const auto& e) { return e.is_null() || LooksLikeRef(e); }))
                return FieldKind::ObjectRefList;
        }
        // With no elements to judge by, an empty array is taken as a list of strings.
        if (v.is_array() && v.empty()) return FieldKind::StringList;
        return FieldKind::Any;
    }

    // Walks down one name at a time: "Panel/Button" looks for Panel under the root, then for
    // Button under Panel. An empty path gives the root, and a missing name gives null. Among
    // siblings with the same name the first one is taken.
    static const TemplateNode* FindNode(const TemplateNode& root, std::string_view path) {
        const TemplateNode* cur = &root;
        while (!path.empty() && cur) {
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            // Leading or doubled slashes are skipped, so "A//B" means the same as "A/B".
            if (part.empty()) continue;
            auto it = std::find_if(cur->children.begin(), cur->children.end(),
                                   [&](const TemplateNode& c) { return c.name == part; });
            cur = it == cur->children.end() ? nullptr : &*it;
        }
        return cur;
    }

    // A component also matches by the name of any of its base types, so a reference may name a
    // base class and be met by a derived component.
    bool HasComponent(const TemplateNode& node, std::string_view typeName) const {
        // Every object has a transform, listed or not.
        if (typeName == Transform::StaticType().name) return true;
        for (const TemplateComponent& c : node.components) {
            const ComponentType* t = types_.Find(c.type);
            for (const TypeInfo* info = t ? t->type : nullptr; info; info = info->base)
                if (typeName == info->name) return true;
        }
        return false;
    }

    const ComponentRegistry& types_;
    std::vector<TemplateRef> refs_; // references to objects of the template
};

} // namespace

TemplateNode ParseTemplate(const ComponentRegistry& types, std::string_view json) {
    // The document has to stay alive while the parser works, since it is read in place through
    // JsonAt.
    nlohmann::json doc = ParseJson(json);
    Parser parser(types);
    TemplateNode root = parser.Node(JsonAt(doc, ""));
    // Has to follow Node, which fills the list of references this goes through.
    parser.CheckRefs(root);
    return root;
}

} // namespace lumbera
