#pragma once

#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "ui/LinearCurve.h"

#include <cstdint>
#include <vector>

namespace lumbera {

class Engine;

// A short hanging line (a string or tassel) below its object, drawn by its line renderer: a chain of points,
// each trailing the one above it, so the line lags behind when the object moves; the drawn line also sways
// sideways with a travelling sine wave whose strength drifts at random between the shapes ac and ac2. The sway
// moves only the drawn positions, never the points, and a link stretched well past its rest length draws
// without it.
class FloatLineManager : public Component {
    LUMBERA_TYPE(FloatLineManager, Component)
public:
    static constexpr float kDefaultPointDis = 0.05f;
    static constexpr float kPhaseCycle = 11309.733f; // 3600 pi

    using Component::Component;

    Ref<LineRenderer> lr;
    std::vector<Ref<SceneObject>> objList;
    int32_t pointcount = 12;
    float startPhase = 0;
    float Anispeed = 5;
    float ani_offset = 0.2f;
    LinearCurve ac;
    LinearCurve ac2;
    float ani_fudu = 0.2f;
    float ani_fudu2 = 0.2f;
    float mixvalue = 0;
    float mixDir = 1;
    float mixSpeed = 0.01f;
    float a = 0;
    float a_cycle = kPhaseCycle;

    // The rest distance between neighbouring points, shared by every line of the engine.
    static float PointDis(Engine& engine);
    static void SetPointDis(Engine& engine, float distance);

    // The curves as flat (time, value) lists; a list that is no curve is refused with a warning.
    std::vector<double> GetAc() const { return ac.Pairs(); }
    void SetAc(const std::vector<double>& pairs) { SetCurve(ac, "ac", pairs); }
    std::vector<double> GetAc2() const { return ac2.Pairs(); }
    void SetAc2(const std::vector<double>& pairs) { SetCurve(ac2, "ac2", pairs); }

    // The members templates and scripts set, listed once for both: list is a component field list (Fields<T>)
    // or anything taking the same Field, Property, Reference and ReferenceList steps.
    template <class List> static List Members(List list) {
        using M = FloatLineManager;
        list.template Reference<&M::lr>("lr")
            .template ReferenceList<&M::objList>("objList")
            .template Field<&M::pointcount>("pointcount")
            .template Field<&M::startPhase>("startPhase")
            .template Field<&M::Anispeed>("Anispeed")
            .template Field<&M::ani_offset>("ani_offset")
            .template Property<&M::GetAc, &M::SetAc>("ac")
            .template Property<&M::GetAc2, &M::SetAc2>("ac2")
            .template Field<&M::ani_fudu>("ani_fudu")
            .template Field<&M::ani_fudu2>("ani_fudu2")
            .template Field<&M::mixvalue>("mixvalue")
            .template Field<&M::mixDir>("mixDir")
            .template Field<&M::mixSpeed>("mixSpeed")
            .template Field<&M::a>("a")
            .template Field<&M::a_cycle>("a_cycle");
        return list;
    }

    // Makes the points and takes the line renderer.
    void Start() override;
    // Draws the line through the points with the sway.
    void Update() override;

private:
    void SetCurve(LinearCurve& curve, const char* name, const std::vector<double>& pairs);
    // Moves the blend on by one step of dt, turning it back (at a new random speed) past either end.
    void Drift(float dt);

    std::vector<glm::vec3> positions_; // reused every frame
    bool warnedNoRenderer_ = false;
};

} // namespace lumbera
