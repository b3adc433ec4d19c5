// The ready-made tweens: properties of transforms and UI widgets, with the widget as the tween's target.
#include "engine/scene/Transform.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <type_traits>

namespace lumbera {

namespace {

// A property read and written through a member getter and setter of C. Accessors name their class C and
// value V and read and write through a reference, which is all their tween's getter and setter capture, so
// std::function keeps them inside itself.
template <class F> struct GetterOf;
// Takes a pointer to a const getter apart into its class and its value type; remove_cvref_t makes
// V a plain value even when the getter returns a const reference.
template <class Class, class Value> struct GetterOf<Value (Class::*)() const> {
    using C = Class;
    using V = std::remove_cvref_t<Value>;
};

// The getter and setter are template arguments, so they are part of the type and the tween's
// lambdas need not carry them.
template <auto Get, auto Set> struct Member {
    using C = typename GetterOf<decltype(Get)>::C;
    using V = typename GetterOf<decltype(Get)>::V;
    static V Read(const Ref<C>& r) {
        C* x = r.Get();
        // A target that is gone reads as a value-initialised V, zero for the floats and vectors
        // used here.
        return x ? (x->*Get)() : V{};
    }
    static void Write(const Ref<C>& r, const V& v) {
        if (C* x = r.Get()) (x->*Set)(v);
    }
};

// One axis of a vector property.
template <class M, Axis A> struct AxisOf {
    using C = typename M::C;
    using V = float;
    // The enumerator's number is the index into the vector, so X, Y and Z have to be 0, 1 and 2.
    static float Read(const Ref<C>& r) { return M::Read(r)[static_cast<int>(A)]; }
    static void Write(const Ref<C>& r, const float& value) {
        if (!r) return;
        // The whole vector is read again on each write, not remembered from the start, so changes
        // made meanwhile to the other axes are kept: with the position at (1, 2, 3), writing 5 to
        // Y passes (1, 5, 3) to the setter.
        auto v = M::Read(r);
        v[static_cast<int>(A)] = value;
        M::Write(r, v);
    }
};

// The alpha of a graphic's colour.
struct GraphicAlpha {
    using C = Graphic;
    using V = float;
    static float Read(const Ref<Graphic>& r) { return r ? r->Color().a : 0.0f; }
    static void Write(const Ref<Graphic>& r, const float& a) {
        // Takes red, green and blue as they are at this moment, so a colour change made during a
        // fade is not undone.
        if (Graphic* g = r.Get()) g->SetColor({glm::vec3(g->Color()), a});
    }
};

using LocalPositionOf = Member<&Transform::LocalPosition, &Transform::SetLocalPosition>;
using PositionOf = Member<&Transform::Position, &Transform::SetPosition>;
using LocalScaleOf = Member<&Transform::LocalScale, &Transform::SetLocalScale>;
using EulerAnglesOf = Member<&Transform::EulerAngles, &Transform::SetEulerAngles>;
using LocalEulerAnglesOf = Member<&Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles>;
using GraphicColorOf = Member<&Graphic::Color, &Graphic::SetColor>;
using CanvasGroupAlphaOf = Member<&CanvasGroup::Alpha, &CanvasGroup::SetAlpha>;
using ImageFillOf = Member<&Image::FillAmount, &Image::SetFillAmount>;

} // namespace

template <class A>
TweenHandle TweenService::Make(const char* kind, typename A::C& object, const typename A::V& to, double duration) {
    using V = typename A::V;
    // Both lambdas copy this Ref and not the object's address, which lets the accessors notice on
    // each call that the target has gone.
    Ref<typename A::C> r(&object);
    // The property is not read here: V{} merely fills the place ahead of the end value.
    return Create(kind, Channel<V>{[r] { return A::Read(r); }, [r](const V& v) { A::Write(r, v); }, V{}, to}, duration,
                  r);
}

// The axis is known only at run time but AxisOf needs it as a template argument, so the switch
// picks among three instantiations. The names in kinds must stand in X, Y, Z order: PositionOf
// with Axis::Y takes kinds[1], "MoveY".
template <class M>
TweenHandle TweenService::MakeAxis(const char* const (&kinds)[3], Transform& transform, Axis axis, float to,
                                   double duration) {
    switch (axis) {
    case Axis::X:
        return Make<AxisOf<M, Axis::X>>(kinds[0], transform, to, duration);
    case Axis::Y:
        return Make<AxisOf<M, Axis::Y>>(kinds[1], transform, to, duration);
    case Axis::Z:
        break;
    }
    // Z is made after the switch, so every path returns a handle, even for a value that names no
    // axis.
    return Make<AxisOf<M, Axis::Z>>(kinds[2], transform, to, duration);
}

TweenHandle TweenService::Move(Transform& transform, const glm::vec3& to, double duration) {
    return Make<PositionOf>("Move", transform, to, duration);
}

TweenHandle TweenService::MoveAxis(Transform& transform, Axis axis, float to, double duration) {
    return MakeAxis<PositionOf>({"MoveX", "MoveY", "MoveZ"}, transform, axis, to, duration);
}

TweenHandle TweenService::LocalMove(Transform& transform, const glm::vec3& to, double duration) {
    return Make<LocalPositionOf>("LocalMove", transform, to, duration);
}

TweenHandle TweenService::LocalMoveAxis(Transform& transform, Axis axis, float to, double duration) {
    return MakeAxis<LocalPositionOf>({"LocalMoveX", "LocalMoveY", "LocalMoveZ"}, transform, axis, to, duration);
}

TweenHandle TweenService::Scale(Transform& transform, const glm::vec3& to, double duration) {
    return Make<LocalScaleOf>("Scale", transform, to, duration);
}

// What is tweened is the vector of Euler angles, not a quaternion, and the end value is handed on
// without wrapping: 370 stays 370.
TweenHandle TweenService::Rotate(Transform& transform, const glm::vec3& toDegrees, double duration) {
    return Make<EulerAnglesOf>("Rotate", transform, toDegrees, duration);
}

TweenHandle TweenService::LocalRotate(Transform& transform, const glm::vec3& toDegrees, double duration) {
    return Make<LocalEulerAnglesOf>("LocalRotate", transform, toDegrees, duration);
}

TweenHandle TweenService::Color(Graphic& graphic, const glm::vec4& to, double duration) {
    return Make<GraphicColorOf>("Color", graphic, to, duration);
}

TweenHandle TweenService::Fade(Graphic& graphic, float alpha, double duration) {
    return Make<GraphicAlpha>("Fade", graphic, alpha, duration);
}

TweenHandle TweenService::Fade(CanvasGroup& group, float alpha, double duration) {
    return Make<CanvasGroupAlphaOf>("Fade", group, alpha, duration);
}

TweenHandle TweenService::Fill(Image& image, float amount, double duration) {
    return Make<ImageFillOf>("Fill", image, amount, duration);
}

} // namespace lumbera
