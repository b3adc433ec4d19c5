/*
 * Keeps, for one Lua state, the classes scripts can see and the handles they hold. Registering an
 * instance member writes it to ClassInfo::members, which remembers who declared it, and to the
 * class's Lua tables, where lookups happen. Changes flow down the derived lists, so a base may be
 * registered after its derived classes. At run time PushObject looks for a cached handle and falls
 * back to PushNew, which picks the nearest registered class.
 */
#include "script/binding/BindingRegistry.h"

#include "engine/core/ObjectRegistry.h"
#include "engine/scene/Object.h"
#include "script/binding/BindingErrors.h"
#include "script/binding/BindingTables.h"
#include "script/binding/StackObject.h"
#include "script/binding/StackValue.h"
#include "script/state/ScriptState.h"
#include "script/state/StackGuard.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace lumbera::script {
namespace {

// Registry key of the state's Bindings; only its address matters.
const char kBindingsKey = 0;

int DestroyBindings(lua_State* L) {
    std::destroy_at(static_cast<Bindings*>(lua_touserdata(L, 1)));
    return 0;
}

// The registry holds the object cache under kBindingsKey; the cache's item 0 points at the Bindings, so both
// are found with one lookup. The Bindings userdata itself is anchored by a plain reference.
Bindings& CreateBindings(lua_State* L) {
    StackGuard guard(L);
    void* memory = lua_newuserdata(L, sizeof(Bindings));
    // Constructed before the metatable with __gc is attached, so a throwing constructor never
    // leads to DestroyBindings running on raw memory.
    Bindings* b = std::construct_at(static_cast<Bindings*>(memory), L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, DestroyBindings);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, const_cast<char*>(&kBindingsKey));
    lua_newtable(L); // weak-valued: a handle no script holds may go
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    // Light userdata is not collected, so item 0 survives in the weak table. It shares the table
    // with handles keyed by packed id, so no live object may pack to 0.
    lua_pushlightuserdata(L, b);
    lua_rawseti(L, -2, 0);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return *b;
}

// Pushes the object cache, or nil before the state has Bindings.
void PushCache(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kBindingsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void SetField(lua_State* L, int tableRef, const std::string& key, lua_CFunction fn) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushlstring(L, key.data(), key.size());
    // Null stores nil, which removes the key; callers use that to clear an earlier binding.
    if (fn)
        lua_pushcfunction(L, fn);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

} // namespace

Bindings::Bindings(lua_State* L) {
    // Every engine object can cross, as "Object" at least.
    auto root = std::make_unique<ClassInfo>();
    root->name = Object::StaticType().name;
    root->type = &Object::StaticType();
    CreateClassTables(L, *root);
    // Handles, base pointers and entry owners point at the ClassInfo, so it is held by unique_ptr
    // and stays put when the map grows.
    objectClasses_.emplace(root->type, std::move(root));
}

Bindings::~Bindings() = default;

Bindings& Bindings::Of(lua_State* L) {
    PushCache(L);
    if (!lua_istable(L, -1)) [[unlikely]] {
        lua_pop(L, 1);
        return CreateBindings(L);
    }
    lua_rawgeti(L, -1, 0);
    auto* b = static_cast<Bindings*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return *b;
}

void Bindings::PublishClassTable(lua_State* L, const ClassInfo& cls, std::string_view name) {
    if (name.empty()) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.classTable);
    lua_setfield(L, LUA_GLOBALSINDEX, std::string(name).c_str());
}

void Bindings::Nest(lua_State* L, const ClassInfo& outer, const std::string& key, const ClassInfo& inner) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, outer.classTable);
    lua_pushstring(L, key.c_str());
    lua_rawgeti(L, LUA_REGISTRYINDEX, inner.classTable);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // Only a global that is this same table goes. A class opened as "Mode" and nested under the
    // key "Mode" loses its global; nested under "Kind", it keeps the global Mode.
    lua_getfield(L, LUA_GLOBALSINDEX, key.c_str());
    lua_rawgeti(L, LUA_REGISTRYINDEX, inner.classTable);
    const bool own = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    if (!own) return;
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, key.c_str());
}

ClassInfo& Bindings::ObjectClass(lua_State* L, const TypeInfo& type, std::string_view name) {
    // A second registration reuses the class and keeps its first name for messages, though a new
    // name also becomes a global.
    if (auto it = objectClasses_.find(&type); it != objectClasses_.end()) {
        PublishClassTable(L, *it->second, name);
        return *it->second;
    }
    auto owned = std::make_unique<ClassInfo>();
    ClassInfo& cls = *owned;
    cls.name = name.empty() ? type.name : std::string(name);
    cls.type = &type;
    // Object itself was found above, made by the constructor, so type.base is set for any other
    // type that descends from it.
    cls.base = const_cast<ClassInfo*>(&ClassFor(*type.base));
    CreateClassTables(L, cls);
    objectClasses_.emplace(&type, std::move(owned));
    AdoptDerived(cls);
    cls.base->derived.push_back(&cls);
    // Entries keep their original owner, which Propagate needs to tell an inherited member from a
    // redeclared one. Adopted classes already have these members, as they came from the same base.
    for (const auto& [key, entry] : cls.base->members) {
        cls.members[key] = entry;
        Install(L, cls, key, entry.member);
    }
    PublishClassTable(L, cls, name);
    return cls;
}

// A class registered after classes derived from it takes them over, so members it gains reach them.
void Bindings::AdoptDerived(ClassInfo& cls) {
    for (auto& [type, other] : objectClasses_) {
        ClassInfo* c = other.get();
        // Takes c when cls lies between c and its present base: with Object and C registered,
        // adding B between them moves C under B. The root has no base, but its type fails the
        // first IsA test before c->base->type is read.
        if (c == &cls || c->base == &cls || !c->type->IsA(*cls.type) || !cls.type->IsA(*c->base->type)) continue;
        std::erase(c->base->derived, c);
        c->base = &cls;
        cls.derived.push_back(c);
    }
}

ClassInfo& Bindings::ValueClass(lua_State* L, const void* valueKey, std::string_view name, lua_CFunction gc) {
    if (auto it = valueClasses_.find(valueKey); it != valueClasses_.end()) {
        PublishClassTable(L, *it->second, name);
        return *it->second;
    }
    auto owned = std::make_unique<ClassInfo>();
    ClassInfo& cls = *owned;
    cls.name = std::string(name);
    cls.valueKey = valueKey;
    CreateClassTables(L, cls);
    valueClasses_.emplace(valueKey, std::move(owned));
    StackGuard guard(L);
    lua_pushlightuserdata(L, const_cast<void*>(valueKey));
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
    if (gc) {
        lua_pushcfunction(L, gc);
        lua_setfield(L, -2, "__gc");
    }
    // The value type's address is the registry key that PushValueMetatable looks up, so it needs
    // no trip through Bindings.
    lua_rawset(L, LUA_REGISTRYINDEX);
    PublishClassTable(L, cls, name);
    return cls;
}

const ClassInfo* Bindings::FindObjectClass(const TypeInfo& type) const {
    auto it = objectClasses_.find(&type);
    return it == objectClasses_.end() ? nullptr : it->second.get();
}

const ClassInfo* Bindings::FindValueClass(const void* valueKey) const {
    auto it = valueClasses_.find(valueKey);
    return it == valueClasses_.end() ? nullptr : it->second.get();
}

const ClassInfo& Bindings::ClassFor(const TypeInfo& type) const {
    // Walks up to the nearest registered ancestor, so an object of an unregistered class shows
    // that ancestor's members. The constructor registers Object, so the fallback below finds an
    // entry.
    for (const TypeInfo* t = &type; t; t = t->base)
        if (const ClassInfo* c = FindObjectClass(*t)) return *c;
    return *objectClasses_.at(&Object::StaticType());
}

void Bindings::Install(lua_State* L, const ClassInfo& cls, const std::string& key, const Member& member) {
    // All three are written, nulls included, so rebinding a property as a method also removes its
    // getter and setter.
    SetField(L, cls.methods, key, member.method);
    SetField(L, cls.getters, key, member.getter);
    SetField(L, cls.setters, key, member.setter);
}

void Bindings::Propagate(lua_State* L, ClassInfo& cls, const std::string& key, const ClassInfo::Entry& entry) {
    cls.members[key] = entry;
    Install(L, cls, key, entry.member);
    // With A, B and C in line, rebinding A's Foo stops at B if B declares its own, and C is spared
    // with it. If B now declares Foo, C's copy is still owned by A and is replaced.
    for (ClassInfo* d : cls.derived) {
        auto it = d->members.find(key);
        // A class between the declaring one and d declares its own member of that name.
        if (it != d->members.end() && it->second.owner != entry.owner && it->second.owner->IsA(*entry.owner)) continue;
        Propagate(L, *d, key, entry);
    }
}

void Bindings::SetMember(lua_State* L, ClassInfo& cls, const std::string& key, Member member) {
    if (member.method) Name(member.method, cls.name + ":" + key, CallKind::Method);
    if (member.getter) Name(member.getter, cls.name + "." + key, CallKind::Getter);
    if (member.setter) Name(member.setter, cls.name + "." + key, CallKind::Setter);
    Propagate(L, cls, key, ClassInfo::Entry{member, &cls});
}

void Bindings::SetStatic(lua_State* L, ClassInfo& cls, const std::string& key, lua_CFunction fn) {
    Name(fn, cls.name + "." + key, CallKind::Static);
    SetField(L, cls.staticGetters, key, nullptr);
    SetField(L, cls.staticSetters, key, nullptr);
    SetField(L, cls.classTable, key, fn);
}

void Bindings::SetStaticProperty(lua_State* L, ClassInfo& cls, const std::string& key, lua_CFunction get,
                                 lua_CFunction set) {
    Name(get, cls.name + "." + key, CallKind::StaticGetter);
    if (set) Name(set, cls.name + "." + key, CallKind::StaticSetter);
    // Lua asks __index only for absent keys, so a function left in the class table would hide the
    // getter.
    SetField(L, cls.classTable, key, nullptr);
    SetField(L, cls.staticGetters, key, get);
    SetField(L, cls.staticSetters, key, set);
}

void Bindings::SetMeta(lua_State* L, ClassInfo& cls, const std::string& key, lua_CFunction fn) {
    // These three carry the binding itself.
    if (key == "__index" || key == "__newindex" || key == "__gc")
        throw std::invalid_argument("Failed to bind " + cls.name + "." + key + ": the binding layer owns it");
    Name(fn, cls.name + "." + key, CallKind::Meta);
    // Goes into this class's metatable alone; unlike SetMember, nothing here passes it on to
    // derived classes.
    SetField(L, cls.metatable, key, fn);
}

void Bindings::Name(lua_CFunction fn, std::string display, CallKind kind) {
    // The first name stays: a function bound twice, or reached through a derived class, reports
    // errors under the name it was first bound with.
    names_.try_emplace(fn, FunctionName{std::move(display), kind});
}

const Bindings::FunctionName* Bindings::NameOf(lua_CFunction fn) const {
    auto it = names_.find(fn);
    return it == names_.end() ? nullptr : &it->second;
}

void Bindings::PushNew(lua_State* L, Object& object) {
    const ObjectId id = object.Id();
    const ClassInfo& cls = ClassFor(object.Type());
    auto* h = static_cast<ObjectHandle*>(lua_newuserdata(L, sizeof(ObjectHandle)));
    *h = ObjectHandle{kObjectMagic, &cls, &object.Registry(), id};
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
    lua_setmetatable(L, -2);
    PushCache(L);
    lua_pushnumber(L, static_cast<lua_Number>(id.Packed()));
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void PushValueMetatable(lua_State* L, const void* valueKey) {
    lua_pushlightuserdata(L, const_cast<void*>(valueKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) [[unlikely]] {
        lua_pop(L, 1);
        MemberError(L, "a value of a class that is not registered cannot cross to scripts");
    }
}

Engine* EngineOfState(lua_State* L) {
    ScriptState* state = ScriptState::From(L);
    return state ? &state->GetEngine() : nullptr;
}

void PushObject(lua_State* L, Object* object) {
    if (!object || object->IsDestroyed()) {
        lua_pushnil(L);
        return;
    }
    // The common case, an object scripts already hold, is one lookup of the cache and one in it.
    const ObjectId id = object->Id();
    PushCache(L);
    if (lua_istable(L, -1)) [[likely]] {
        lua_pushnumber(L, static_cast<lua_Number>(id.Packed()));
        lua_rawget(L, -2);
        // The cache holds nothing but our handles under ids.
        if (auto* h = static_cast<ObjectHandle*>(lua_touserdata(L, -1)); h && h->registry == &object->Registry()) {
            // Moves the handle over the cache, so exactly one value is left, as on the other
            // paths.
            lua_replace(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // Reached without a cache, without an entry, or when the entry belongs to another registry
    // whose id packs the same; PushNew then replaces it.
    Bindings::Of(L).PushNew(L, *object);
}

} // namespace lumbera::script
