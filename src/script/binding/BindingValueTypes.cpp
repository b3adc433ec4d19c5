// The value types every script API shares: Vector2, Vector3 (glm::vec2, glm::vec3) and Color (glm::vec4).
#include "base/VectorText.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineApi.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <string>

namespace lumbera::script {
// Helpers in a namespace of this file's own rather than an anonymous one: the folder's files compile
// together in batches, where their helpers' short names would meet.
namespace value_types {

template <class V> V Add(const V& a, const V& b) { return a + b; }
template <class V> V Subtract(const V& a, const V& b) { return a - b; }
template <class V> V Scale(const V& v, float s) { return v * s; }
// Lua calls __mul with the operands in the order written, so 2 * v arrives with the number first
// and needs this second form.
template <class V> V ScaleLeft(float s, const V& v) { return v * s; }
template <class V> V Divide(const V& v, float s) { return v / s; }
template <class V> V Negate(const V& v, const V&) { return -v; } // Lua passes the operand twice
// Compares the components exactly, without a tolerance, so two vectors that differ only by
// rounding are unequal.
template <class V> bool Equal(const V& a, const V& b) { return a == b; }
// t is clamped first, which keeps the result between a and b: for components 10 and 20, a t of
// 0.25 gives 12.5 and a t of 3 gives 20.
template <class V> V Lerp(const V& a, const V& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
template <class V> float Dot(const V& a, const V& b) { return glm::dot(a, b); }
template <class V> float Distance(const V& a, const V& b) { return glm::distance(a, b); }
template <class V> float Magnitude(const V& v) { return glm::length(v); }
template <class V> V Normalized(const V& v) {
    const float length = glm::length(v);
    // At or below this length the result is the zero vector, because dividing by a length of zero
    // would fill it with NaN. (3, 4) has length 5 and gives (0.6, 0.8).
    return length > 1e-5f ? v / length : V(0.0f);
}

std::string Vector2Text(const glm::vec2& v) { return VectorText(v); }
std::string Vector3Text(const glm::vec3& v) { return VectorText(v); }
std::string ColorValueText(const glm::vec4& v) { return ColorText(v); }

// Serves Vector3.New with two arguments, for which glm::vec3 has no constructor of its own.
glm::vec3 Vector3XY(float x, float y) { return {x, y, 0.0f}; }
glm::vec3 Vector3Cross(const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); }
glm::vec4 ColorRGB(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Whole-number components: floating-point template arguments are not yet portable across our compilers.
template <class V, int... C> V Constant() { return V(float(C)...); }

// What vectors and colours share: arithmetic, comparison and text.
template <class V> void AddArithmetic(Class<V>& c) {
    // Both __mul functions take two operands, so the argument count cannot choose between them and
    // the operand types decide.
    c.template Meta<&Add<V>>("__add")
        .template Meta<&Subtract<V>>("__sub")
        .template Meta<&Scale<V>, &ScaleLeft<V>>("__mul")
        .template Meta<&Divide<V>>("__div")
        .template Meta<&Negate<V>>("__unm")
        .template Meta<&Equal<V>>("__eq")
        .template Static<&Lerp<V>>("Lerp");
}

// magnitude and normalized have a getter only: they are worked out again on each read, and
// assigning to one is an error.
template <class V> void AddGeometry(Class<V>& c) {
    c.template Property<&Magnitude<V>>("magnitude")
        .template Property<&Normalized<V>>("normalized")
        .template Static<&Dot<V>>("Dot")
        .template Static<&Distance<V>>("Distance");
}

} // namespace value_types

void RegisterValueTypes(lua_State* L) {
    using namespace value_types;
    Class<glm::vec2> v2(L, "Vector2");
    // The constants are getters that build a new value on each read, so a script that changes x of
    // a vector it got from Vector2.zero does not alter what the next read gives.
    v2.Static<Ctor<glm::vec2>, Ctor<glm::vec2, float, float>>("New")
        .Field<&glm::vec2::x>("x")
        .Field<&glm::vec2::y>("y")
        .Meta<&Vector2Text>("__tostring")
        .StaticProperty<&Constant<glm::vec2, 0, 0>>("zero")
        .StaticProperty<&Constant<glm::vec2, 1, 1>>("one")
        .StaticProperty<&Constant<glm::vec2, 0, 1>>("up")
        .StaticProperty<&Constant<glm::vec2, 1, 0>>("right");
    AddArithmetic(v2);
    AddGeometry(v2);

    Class<glm::vec3> v3(L, "Vector3");
    // The three forms of New take zero, two and three arguments, so the count alone picks one.
    // New(1, 2) gives (1, 2, 0), while a single argument fits none of them and raises an error.
    v3.Static<Ctor<glm::vec3>, &Vector3XY, Ctor<glm::vec3, float, float, float>>("New")
        .Field<&glm::vec3::x>("x")
        .Field<&glm::vec3::y>("y")
        .Field<&glm::vec3::z>("z")
        .Meta<&Vector3Text>("__tostring")
        .Static<&Vector3Cross>("Cross")
        .StaticProperty<&Constant<glm::vec3, 0, 0, 0>>("zero")
        .StaticProperty<&Constant<glm::vec3, 1, 1, 1>>("one")
        .StaticProperty<&Constant<glm::vec3, 0, 1, 0>>("up")
        .StaticProperty<&Constant<glm::vec3, 1, 0, 0>>("right")
        .StaticProperty<&Constant<glm::vec3, 0, 0, 1>>("forward");
    AddArithmetic(v3);
    AddGeometry(v3);

    Class<glm::vec4> color(L, "Color");
    color.Static<&ColorRGB, Ctor<glm::vec4, float, float, float, float>>("New")
        .Field<&glm::vec4::r>("r")
        .Field<&glm::vec4::g>("g")
        .Field<&glm::vec4::b>("b")
        .Field<&glm::vec4::a>("a")
        .Meta<&ColorValueText>("__tostring")
        .StaticProperty<&Constant<glm::vec4, 1, 1, 1, 1>>("white")
        .StaticProperty<&Constant<glm::vec4, 0, 0, 0, 1>>("black")
        .StaticProperty<&Constant<glm::vec4, 0, 0, 0, 0>>("clear");
    // Colours get no Dot, Distance or magnitude. Arithmetic covers alpha too and does not clamp:
    // white * 0.5 has alpha 0.5, and white + white has 2 in each component.
    AddArithmetic(color);
}

} // namespace lumbera::script
