/*
 * Gives the template tests an engine that knows a component with fields of many kinds, and a
 * helper that parses JSON into a template. A test parses a tree, instantiates it and compares the
 * component's fields with the JSON. On creation the component adds a line to a log stored on the
 * engine, so tests can tell which components woke, in what order, and what was already set.
 * Registration happens in the fixture's constructor, because parsing looks component types up by
 * name.
 */
#pragma once

#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/template/ObjectTemplate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumbera::test {

// What Gauge components saw at their creation moment, kept per engine.
struct GaugeAwakeLog {
    std::vector<std::string> lines;
};

// A component with a field of every kind. Its creation moment writes down what it sees.
class Gauge : public Component {
    LUMBERA_TYPE(Gauge, Component)
public:
    using Component::Component;

    void Awake() override {
        // An id that resolves to nothing yields null and is logged as "none", so "set" proves the
        // reference was filled in before this call.
        Object* t = GetEngine().Registry().Resolve(target.id);
        GetEngine().Singleton<GaugeAwakeLog>().lines.push_back(
            GetSceneObject().Name() + " speed=" + std::to_string(int(speed)) + " target=" + (t ? "set" : "none"));
    }

    bool flag = false;
    int64_t count = 0;
    double speed = 0;
    std::string label;
    glm::vec2 offset{0};
    glm::vec4 tint{0};
    glm::quat turn{1, 0, 0, 0};
    ObjectRefValue target;
    std::vector<ObjectRefValue> targets;
    std::vector<std::string> tags;
    FieldValue anything;
    double picky = 0;    // refuses negative values by throwing
    Ref<TextAsset> note; // an asset
    Ref<Gauge> buddy;    // an object of the template

    // Builds a descriptor from a member pointer. The field kind follows from the member's type, so
    // the two cannot disagree.
    template <class V> static FieldDescriptor Member(std::string name, V Gauge::*m) {
        return {std::move(name), [m](const Component& c) { return FieldValue(static_cast<const Gauge&>(c).*m); },
                [m](Component& c, const FieldValue& v) {
                    // A value of another type is ignored and the member keeps what it had.
                    if (auto* p = std::get_if<V>(&v)) static_cast<Gauge&>(c).*m = *p;
                },
                FieldKindOf<V>()};
    }

    static void Register(ComponentRegistry& types) {
        std::vector<FieldDescriptor> refs =
            Fields<Gauge>().Reference<&Gauge::note>("note").Reference<&Gauge::buddy>("buddy");
        std::vector<FieldDescriptor> fields{
            Member("flag", &Gauge::flag),
            Member("count", &Gauge::count),
            Member("speed", &Gauge::speed),
            Member("label", &Gauge::label),
            Member("offset", &Gauge::offset),
            Member("tint", &Gauge::tint),
            Member("turn", &Gauge::turn),
            Member("target", &Gauge::target),
            Member("targets", &Gauge::targets),
            Member("tags", &Gauge::tags),
            {"anything", [](const Component& c) { return static_cast<const Gauge&>(c).anything; },
             [](Component& c, const FieldValue& v) { static_cast<Gauge&>(c).anything = v; }, FieldKind::Any},
            {"picky", [](const Component& c) { return FieldValue(static_cast<const Gauge&>(c).picky); },
             [](Component& c, const FieldValue& v) {
                 double d = std::get<double>(v);
                 // Throws before the assignment, so a refused value leaves the old one in place.
                 if (d < 0) throw std::invalid_argument("negative");
                 static_cast<Gauge&>(c).picky = d;
             },
             FieldKind::Double},
        };
        fields.insert(fields.end(), refs.begin(), refs.end());
        types.Register<Gauge>(fields);
    }
};

class TemplateFixture : public ::testing::Test {
protected:
    TemplateFixture() { Gauge::Register(engine.ComponentTypes()); }

    ObjectTemplate* Parse(const std::string& json) {
        std::string error;
        ObjectTemplate* t = ObjectTemplate::Parse(engine, "W", "Template 'W' in test", json, error);
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. Callers still
        // get null on failure and must check it.
        EXPECT_NE(t, nullptr) << error;
        return t;
    }

    // Declared before the log capture, which is built from this engine's log and must be destroyed
    // first.
    Engine engine;
    LogCapture log{engine.GetLog()};
};

} // namespace lumbera::test
