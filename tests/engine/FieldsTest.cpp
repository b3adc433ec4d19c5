/*
 * Registers a small component type with field descriptors, then reads and writes its members
 * through those descriptors, which find a member by name and carry its value as a FieldValue. The
 * fixture builds an engine, registers the type and puts one component on an object named "Dial";
 * registration has to come before AddComponent and before a lookup by name. The tests check the
 * kind derived from each member type, which values a setter accepts, what it logs on refusal, how
 * instantiation carries values over, and how references follow live objects.
 */
#include "engine/scene/Fields.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lumbera {
namespace {

class Gauge : public Component {
    LUMBERA_TYPE(Gauge, Component)
public:
    using Component::Component;
    int16_t level = 7;
    float speed = 1;
    bool lit = false;
    std::string label = "none";
    Ref<Gauge> partner;
    glm::vec2 Size() const { return size_; }
    void SetSize(const glm::vec2& v) { size_ = v; }

private:
    // Private, so the descriptor reaches it through the Size and SetSize pair, which is what the
    // property registration exercises.
    glm::vec2 size_{1, 1};
};

class FieldsTest : public ::testing::Test {
protected:
    FieldsTest() {
        engine.ComponentTypes().Register<Gauge>(Fields<Gauge>()
                                                    .Field<&Gauge::level>("level")
                                                    .Field<&Gauge::speed>("speed")
                                                    .Field<&Gauge::lit>("lit")
                                                    .Field<&Gauge::label>("label")
                                                    .Property<&Gauge::Size, &Gauge::SetSize>("size")
                                                    .Reference<&Gauge::partner>("partner"));
        gauge = engine.CreateObject("Dial")->AddComponent<Gauge>();
    }
    // Looks the name up in the registered type on each call; an unknown name throws, so a typo
    // fails the test with a message.
    const FieldDescriptor& Field(std::string_view name) {
        for (const auto& f : engine.ComponentTypes().Find("Gauge")->fields)
            if (f.name == name) return f;
        throw std::runtime_error("no field " + std::string(name));
    }

    Engine engine;
    // Built from the engine's log, so it has to stay declared after the engine.
    LogCapture log{engine.GetLog()};
    Gauge* gauge = nullptr;
};

TEST_F(FieldsTest, KindsFollowTheMemberTypesAndGetReadsTheMember) {
    struct Case {
        const char* name;
        FieldKind kind;
        FieldValue value;
    } cases[] = {
        {"level", FieldKind::Int, int64_t(7)},
        {"speed", FieldKind::Double, 1.0},
        {"lit", FieldKind::Bool, false},
        {"label", FieldKind::String, std::string("none")},
        {"size", FieldKind::Vec2, glm::vec2(1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Field(c.name).kind, c.kind) << c.name;
        // Values come back widened: the int16_t level is compared as int64_t 7 and the float speed
        // as double 1.
        EXPECT_EQ(Field(c.name).get(*gauge), c.value) << c.name;
    }
}

TEST_F(FieldsTest, NumbersOfEitherKindFillNumberFieldsWithinRange) {
    struct Case {
        const char* field;
        FieldValue value;
        bool taken;
    } cases[] = {
        {"level", int64_t(-300), true},
        {"level", 12.0, true},            // a whole number written with a point
        {"level", 2.5, false},            // not whole
        {"level", int64_t(40000), false}, // past int16_t
        {"level", std::nan(""), false},   // no number at all
        {"level", std::numeric_limits<double>::infinity(), false},
        {"speed", int64_t(3), true},
        {"speed", 0.25, true},
        {"speed", std::string("fast"), false},
        {"lit", int64_t(1), false}, // no numbers for booleans
        {"label", true, false},
        {"size", glm::vec3(1, 2, 3), false},
    };
    // The cases share one gauge, so values carry over: level goes from 7 to -300 to 12 and stays
    // at 12 through the refusals. An accepted value has to differ from the one before it, or the
    // check would see no change.
    for (const auto& c : cases) {
        FieldValue before = Field(c.field).get(*gauge);
        log.Clear();
        Field(c.field).set(*gauge, c.value);
        FieldValue after = Field(c.field).get(*gauge);
        if (c.taken) {
            EXPECT_NE(after, before) << c.field;
            EXPECT_TRUE(log.Entries().empty()) << c.field;
        } else {
            EXPECT_EQ(after, before) << c.field << " kept its value";
            ASSERT_EQ(log.Entries().size(), 1u) << c.field;
            EXPECT_NE(log.Entries()[0].text.find("Cannot set field '" + std::string(c.field) + "' of Gauge on 'Dial'"),
                      std::string::npos)
                << log.Entries()[0].text;
        }
    }
}

TEST_F(FieldsTest, InstantiateCopiesEveryField) {
    gauge->level = -2;
    gauge->label = "copy me";
    gauge->SetSize({4, 5});
    // level, label and size were moved off their defaults first, so a copy that merely
    // default-constructed its component would fail below.
    SceneObject* copy = engine.Instantiate(gauge->GetSceneObject());
    ASSERT_NE(copy, nullptr);
    auto* g = copy->GetComponent<Gauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->level, -2);
    EXPECT_EQ(g->label, "copy me");
    EXPECT_EQ(g->Size(), glm::vec2(4, 5));
}

// A reference field takes a live object of its type, clears on anything else, and warns on another type.
TEST_F(FieldsTest, ReferenceFieldsTakeLiveObjectsOfTheirTypeOnly) {
    Gauge* other = engine.CreateObject("Other")->AddComponent<Gauge>();
    const FieldDescriptor& f = Field("partner");
    EXPECT_EQ(f.kind, FieldKind::ObjectRef);
    f.set(*gauge, ObjectRefValue{other->Id()});
    EXPECT_EQ(gauge->partner.Get(), other);
    EXPECT_EQ(f.get(*gauge), FieldValue(ObjectRefValue{other->Id()}));

    f.set(*gauge, ObjectRefValue{other->GetSceneObject().Id()}); // a scene object is not a Gauge
    EXPECT_FALSE(gauge->partner.Alive());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Cannot set field 'partner' of Gauge on 'Dial': not a Gauge"));

    // Saved before the destruction, since other must not be dereferenced afterwards.
    const ObjectId otherId = other->Id();
    f.set(*gauge, ObjectRefValue{otherId});
    engine.DestroyImmediate(other);
    EXPECT_FALSE(gauge->partner.Alive());
    f.set(*gauge, ObjectRefValue{otherId}); // dead: cleared, no warning
    EXPECT_FALSE(gauge->partner.Alive());
    // The one warning is from the scene object above; the dead id added none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

} // namespace
} // namespace lumbera
