// Engine objects in scripts: one userdata per object, ids checked on every use, inheritance, foreign values.
#include "BindingTestFixture.h"

#include <cstring>

namespace lumbera::script::test {
namespace {

class Shape : public Object {
    LUMBERA_TYPE(Shape, Object)
public:
    Shape(Engine& engine, std::string name) : Object(engine), name(std::move(name)) {}
    virtual std::string Describe() const { return "shape " + name; }
    std::string name;
    int sides = 0;
};

class Polygon : public Shape {
    LUMBERA_TYPE(Polygon, Shape)
public:
    using Shape::Shape;
};

class Square : public Polygon {
    LUMBERA_TYPE(Square, Polygon)
public:
    Square(Engine& engine, std::string name) : Polygon(engine, std::move(name)) { sides = 4; }
    std::string Describe() const override { return "square " + name; }
};

// Never registered: crosses as its nearest registered base.
class Blob : public Shape {
    LUMBERA_TYPE(Blob, Shape)
public:
    using Shape::Shape;
};

class Other : public Object {
    LUMBERA_TYPE(Other, Object)
public:
    using Object::Object;
};

Shape* Same(Shape* s) { return s; }
// Ref<Shape> lets a destroyed object or nil through and leaves the answer to Alive(), while a
// Shape* parameter rejects a destroyed object before the function runs.
bool IsAlive(Ref<Shape> s) { return s.Alive(); }
std::string NameOrNil(Shape* s) { return s ? s->name : "nil"; }
std::string Corners(const Square& s) { return std::to_string(s.sides) + " corners"; }
std::string SquareKind(const Square&) { return "a square"; }
std::string ShapeKind(const Shape&) { return "a shape"; }
std::string Late(const Shape&) { return "added late"; }
std::string Middle(const Polygon&) { return "polygon"; }

// The name "kind" is bound on both Shape and Square, each with its own getter, so tests can tell
// which class's member a lookup found.
void RegisterShapes(lua_State* L) {
    Class<Shape>(L, "Shape")
        .Method<&Shape::Describe>("Describe")
        .Field<&Shape::name>("name")
        .Property<&ShapeKind>("kind")
        .Static<&Same>("Same")
        .Static<&IsAlive>("IsAlive")
        .Static<&NameOrNil>("NameOrNil");
    // Registered before Polygon, its base, which takes it over.
    Class<Square>(L, "Square").Method<&Corners>("Corners").Property<&SquareKind>("kind");
    Class<Other>(L, "Other");
}

class BindingObjectTest : public BindingTest {
protected:
    void SetUp() override {
        Open(RegisterShapes);
        SetGlobal("circle", &circle);
        SetGlobal("box", &box);
    }
    Shape circle{engine, "circle"};
    Square box{engine, "box"};
};

TEST_F(BindingObjectTest, PushingAnObjectTwiceGivesTheSameUserdata) {
    PushObject(L(), &circle);
    PushObject(L(), &circle);
    // lua_rawequal ignores any __eq metamethod, so this proves one and the same userdata rather
    // than two that compare equal. The table lookup below relies on the same thing, since Lua keys
    // userdata by identity.
    EXPECT_TRUE(lua_rawequal(L(), -1, -2));
    lua_pop(L(), 2);
    Run(R"(
        assert(rawequal(Shape.Same(circle), circle) and Shape.Same(circle) == circle)
        assert(circle ~= box and not rawequal(circle, box))
        local seen = {[circle] = "c"}
        assert(seen[Shape.Same(circle)] == "c")
    )");
}

// Once scripts hold no reference, the cached userdata is collected; the next push makes a fresh one. No
// script can tell: nothing that could compare against the old one is left.
TEST_F(BindingObjectTest, CollectedUserdataIsRemadeOnTheNextPush) {
    // The weak-keyed table watches the box's userdata without keeping it alive. Its entry outlives
    // the first collections because the global box still refers to the userdata, and goes once
    // that global is nil. The Square itself belongs to the fixture and lives on.
    Run(R"(
        circle = nil
        local watch = setmetatable({}, {__mode = "k"})
        watch[Shape.Same(box)] = true
        collectgarbage() collectgarbage()
        assert(next(watch) ~= nil, "held by the global: stays")
        box = nil
        collectgarbage() collectgarbage()
        assert(next(watch) == nil, "no reference left: collected")
    )");
    SetGlobal("box", &box);
    Run("assert(box.name == 'box' and Shape.Same(box) == box)");
}

TEST_F(BindingObjectTest, DestroyedObjectIsAnErrorOrEmptyByParameterKind) {
    auto temp = std::make_unique<Shape>(engine, "temp");
    SetGlobal("temp", temp.get());
    Run("assert(Shape.IsAlive(temp) and temp:Describe() == 'shape temp')");
    temp.reset();
    // Self, field reads, field writes and Shape* arguments all raise an error for a destroyed
    // object, worded differently for self and for an argument.
    const std::pair<const char*, const char*> cases[] = {
        {"temp:Describe()", "test:1: Shape:Describe: attempt to use a destroyed Shape"},
        {"local n = temp.name", "test:1: Shape.name: attempt to use a destroyed Shape"},
        {"temp.name = 'x'", "test:1: Shape.name: attempt to use a destroyed Shape"},
        {"Shape.NameOrNil(temp)", "test:1: Shape.NameOrNil: argument 1 is a destroyed Shape"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
    // Ref parameters, tostring and == still work on a destroyed object, and a left-out argument
    // counts as nil. The custom delimiter is needed because the expected tostring text puts a
    // parenthesis right before a quote, which would end a plain raw string.
    Run(R"lua(
        assert(Shape.IsAlive(temp) == false and Shape.IsAlive(nil) == false)
        assert(Shape.NameOrNil(nil) == "nil" and Shape.NameOrNil() == "nil")
        assert(tostring(temp) == "Shape (destroyed)")
        assert(temp == temp)
    )lua");
}

TEST_F(BindingObjectTest, ANewObjectInAReusedSlotIsNotTheOldOne) {
    auto first = std::make_unique<Shape>(engine, "first");
    SetGlobal("first", first.get());
    first.reset();
    Shape second(engine, "second"); // takes the released slot with a new version
    SetGlobal("second", &second);
    // Slot reuse alone would make the old userdata stand for second. The version keeps them apart,
    // so first stays dead even though its slot is in use again.
    Run(R"(
        assert(first ~= second and not Shape.IsAlive(first) and second.name == "second")
    )");
}

TEST_F(BindingObjectTest, ForeignAndWrongValuesAreRejectedCleanly) {
    // A userdata of exactly our handle's size whose first word is not ours.
    std::memset(lua_newuserdata(L(), sizeof(ObjectHandle)), 0, sizeof(ObjectHandle));
    lua_setglobal(L(), "fake");
    // Even the address of a living Shape is refused: a light userdata carries only a pointer and
    // nothing that says which class it belongs to.
    lua_pushlightuserdata(L(), &circle);
    lua_setglobal(L(), "light");
    Other other(engine);
    SetGlobal("other", &other);
    // Values not made by the binding are reported as plain "userdata", bound objects by class
    // name. Calling with a dot passes a chosen self, so box.Corners(circle) reaches the self
    // check, while other:Describe() fails earlier, at the member lookup.
    const std::pair<const char*, const char*> cases[] = {
        {"Shape.NameOrNil(fake)", "test:1: Shape.NameOrNil: argument 1 must be a Shape or nil, got userdata"},
        {"Shape.NameOrNil(light)", "test:1: Shape.NameOrNil: argument 1 must be a Shape or nil, got userdata"},
        {"Shape.NameOrNil(io.stdout)", "test:1: Shape.NameOrNil: argument 1 must be a Shape or nil, got userdata"},
        {"Shape.NameOrNil(other)", "test:1: Shape.NameOrNil: argument 1 must be a Shape or nil, got Other"},
        {"Shape.IsAlive(other)", "test:1: Shape.IsAlive: argument 1 must be a Shape or nil, got Other"},
        {"box.Describe(other)", "test:1: Shape:Describe: self must be a Shape, got Other"},
        {"box.Corners(circle)", "test:1: Square:Corners: self must be a Square, got Shape"},
        {"other:Describe()", "test:1: Other has no member 'Describe'"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ErrorOf(code), expected) << code;
}

TEST_F(BindingObjectTest, InheritedMembersAreFlattenedIntoDerivedClasses) {
    // Describe is bound on Shape only, yet box gives "square box" because the call through the
    // member pointer is virtual. For kind, Square's own getter is found in place of Shape's.
    Run(R"(
        assert(box:Describe() == "square box", "virtual call through the base's binding")
        assert(box.name == "box" and box:Corners() == "4 corners")
        assert(box.kind == "a square" and circle.kind == "a shape", "derived property hides the base's")
        assert(tostring(box):find("^Square "))
    )");
}

TEST_F(BindingObjectTest, MembersAddedToABaseLaterReachDerivedClasses) {
    // Runs after SetUp has pushed circle and box, so the new members must show up on userdata that
    // already exist. Naming Shape again adds to the class already registered.
    Register([](lua_State* L) {
        Class<Shape>(L, "Shape").Method<&Late>("Late").Method<&ShapeKind>("kind");
        Class<Polygon>(L, "Polygon").Method<&Middle>("Middle");
    });
    Run(R"(
        assert(circle:Late() == "added late" and box:Late() == "added late")
        assert(box:Middle() == "polygon", "Polygon registered after Square still reaches it")
        assert(box.kind == "a square", "the derived class's own member still wins")
    )");
}

TEST_F(BindingObjectTest, PushPicksTheMostDerivedRegisteredClass) {
    Blob blob(engine, "blob");
    Other other(engine);
    SetGlobal("blob", &blob);
    Run(R"(
        assert(tostring(Shape.Same(box)):find("^Square "))
        assert(tostring(blob):find("^Shape ") and blob:Describe() == "shape blob")
    )");
    // The class is picked from the object's real type, not the pointer's: going through Object*
    // still gives Other, just as Same(box), which returns a Shape*, still gives Square.
    SetGlobal("plain", static_cast<Object*>(&other));
    Run("assert(tostring(plain):find('^Other '))");
}

// A plain (not engine object) base whose members objects of two classes bind as their own.
class Tally {
public:
    int Count() const { return count_; }
    void SetCount(int count) { count_ = count; }
    int Add(int n) { return count_ += n; }

private:
    int count_ = 0;
};

// The plain base after the object base, so self has to be adjusted to reach it.
class Counter : public Object, public Tally {
    LUMBERA_TYPE(Counter, Object)
public:
    using Object::Object;
};

TEST_F(BindingObjectTest, MembersOfAPlainBaseBindAsTheObjectClasssOwn) {
    // The lambda captures nothing, as Register takes a plain function pointer. Giving Property a
    // getter and a setter is what lets the script assign count.
    Register([](lua_State* L) {
        Class<Counter>(L, "Counter").Property<&Tally::Count, &Tally::SetCount>("count").Method<&Tally::Add>("Add");
    });
    Counter counter(engine);
    SetGlobal("counter", &counter);
    Run(R"(
        counter.count = 5
        assert(counter:Add(2) == 7 and counter.count == 7)
    )");
    // Reading the count from C++ shows that the script's writes reached this counter's own Tally
    // part, which an unadjusted self would have missed.
    EXPECT_EQ(counter.Count(), 7);
    EXPECT_EQ(ErrorOf("counter.Add(circle, 1)"), "test:1: Counter:Add: self must be a Counter, got Shape");
}

} // namespace
} // namespace lumbera::script::test
