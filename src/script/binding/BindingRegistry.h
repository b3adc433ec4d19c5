#pragma once

#include "script/binding/BindingHandle.h"

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumbera {
class Object;
struct TypeInfo;
} // namespace lumbera

namespace lumbera::script {

// Chunk name of the binding layer's own Lua closures (__index and __newindex); error messages skip its frames.
inline constexpr char kBindingChunkName[] = "=[binding]";

// How a bound C function is called, which decides where its arguments start and how errors name it.
enum class CallKind : uint8_t { Method, Static, Getter, Setter, StaticGetter, StaticSetter, Meta };

constexpr bool HasSelf(CallKind k) { return k == CallKind::Method || k == CallKind::Getter || k == CallKind::Setter; }

// An instance member: a method, or a property with a getter and an optional setter.
struct Member {
    lua_CFunction method = nullptr;
    lua_CFunction getter = nullptr;
    lua_CFunction setter = nullptr;
};

// A registered class of one script state. Its instance members live in three Lua tables (methods, getters,
// setters) that the metatable's __index/__newindex closures look in; inherited members are copied in, so a
// lookup never walks a chain.
struct ClassInfo {
    std::string name;
    const TypeInfo* type = nullptr; // engine object classes
    const void* valueKey = nullptr; // boxed value classes
    ClassInfo* base = nullptr;
    std::vector<ClassInfo*> derived;

    // Registry references of the class's Lua tables.
    int metatable = LUA_NOREF;
    int methods = LUA_NOREF;
    int getters = LUA_NOREF;
    int setters = LUA_NOREF;
    int classTable = LUA_NOREF; // the global holding static members
    int staticGetters = LUA_NOREF;
    int staticSetters = LUA_NOREF;

    struct Entry {
        Member member;
        const ClassInfo* owner; // the class that declared it
    };
    std::unordered_map<std::string, Entry> members; // own and inherited

    bool IsA(const ClassInfo& other) const {
        for (const ClassInfo* c = this; c; c = c->base)
            if (c == &other) return true;
        return false;
    }
};

// The binding layer's record for one lua_State: registered classes, the names of bound functions (for error
// messages) and the weak cache that gives one userdata per live engine object. It lives in the state's
// registry and goes with the state.
class Bindings {
public:
    explicit Bindings(lua_State* L);
    ~Bindings();
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

    // The state's record, made on first use.
    static Bindings& Of(lua_State* L);

    // Finds or makes the class of an engine type (its base is the nearest registered ancestor) or of a value
    // type; sets global `name` to its class table.
    ClassInfo& ObjectClass(lua_State* L, const TypeInfo& type, std::string_view name);
    ClassInfo& ValueClass(lua_State* L, const void* valueKey, std::string_view name, lua_CFunction gc);
    const ClassInfo* FindObjectClass(const TypeInfo& type) const;
    const ClassInfo* FindValueClass(const void* valueKey) const;

    // Registration of members; each also records the function's display name.
    void SetMember(lua_State* L, ClassInfo& cls, const std::string& key, Member member);
    void SetStatic(lua_State* L, ClassInfo& cls, const std::string& key, lua_CFunction fn);
    void SetStaticProperty(lua_State* L, ClassInfo& cls, const std::string& key, lua_CFunction get, lua_CFunction set);
    void SetMeta(lua_State* L, ClassInfo& cls, const std::string& key, lua_CFunction fn);
    // Makes inner's class table the member `key` of outer's (Outer.Inner), taking away the global of that name
    // when it is inner's own.
    void Nest(lua_State* L, const ClassInfo& outer, const std::string& key, const ClassInfo& inner);

    struct FunctionName {
        std::string display; // "SceneObject:SetActive", "Transform.position"
        CallKind kind;
    };
    const FunctionName* NameOf(lua_CFunction fn) const;

    // Pushes a new userdata for a live object that has none, and caches it. PushObject() is the entry point.
    void PushNew(lua_State* L, Object& object);

private:
    void PublishClassTable(lua_State* L, const ClassInfo& cls, std::string_view name);
    void Install(lua_State* L, const ClassInfo& cls, const std::string& key, const Member& member);
    void Propagate(lua_State* L, ClassInfo& cls, const std::string& key, const ClassInfo::Entry& entry);
    void AdoptDerived(ClassInfo& cls);
    void Name(lua_CFunction fn, std::string display, CallKind kind);
    const ClassInfo& ClassFor(const TypeInfo& type) const;

    std::unordered_map<const TypeInfo*, std::unique_ptr<ClassInfo>> objectClasses_;
    std::unordered_map<const void*, std::unique_ptr<ClassInfo>> valueClasses_;
    std::map<lua_CFunction, FunctionName> names_;
};

} // namespace lumbera::script
