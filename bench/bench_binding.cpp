// The cost of the binding layer against hand-written Lua C API code doing the same work, with the JIT on.
// The hand-written side uses the same userdata (an ObjectHandle resolved in the registry on every call);
// only the dispatch and the conversions are hand-made. A summary at the end prints the ratios.
#include "BestTimeReporter.h"
#include "engine/scene/Engine.h"
#include "script/binding/Binding.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace lumbera::script {
namespace {

// Many calls per entry into Lua spread the cost of the global lookups and the lua_pcall thinly
// over the calls being measured.
constexpr int kCallsPerRun = 1000;

// The bound object of both sides. Its members do next to nothing, so the measured time is mostly
// dispatch and conversion.
class Counter : public Object {
    LUMBERA_TYPE(Counter, Object)
public:
    explicit Counter(Engine& engine) : Object(engine) {}
    int Add(int n) { return total += n; }
    double Value() const { return value; }
    void SetValue(double v) { value = v; }
    Counter* Self() { return this; }

    int total = 0;
    double value = 0;
};

// ---- hand-written baseline

Counter* CheckCounter(lua_State* L) {
    auto* h = static_cast<ObjectHandle*>(lua_touserdata(L, 1));
    // The size is checked before the magic is read, so a smaller foreign userdata is not read past
    // its end. luaL_error does not return, so the code below it can rely on the checks.
    if (!h || lua_objlen(L, 1) != sizeof(ObjectHandle) || h->magic != kObjectMagic) luaL_error(L, "not a Counter");
    // The handle holds an id rather than the object's address, so an object destroyed since the
    // script got the handle is noticed here on each call.
    Object* o = h->registry->Resolve(h->id);
    // Requires exactly Counter, which makes the cast below valid; a subclass would be refused too.
    if (!o || o->IsDestroyed() || &o->Type() != &Counter::StaticType()) luaL_error(L, "not a live Counter");
    return static_cast<Counter*>(o);
}

int HandAdd(lua_State* L) {
    Counter* c = CheckCounter(L);
    const auto n = static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushinteger(L, c->Add(n));
    return 1;
}

// Compares the key at stack index 2, where both __index and __newindex receive it. The length goes
// first, so "val" or "value2" fails without a byte comparison, and a key that is neither string
// nor number gives null and no match.
bool IsKey(lua_State* L, const char* name) {
    size_t len = 0;
    const char* key = lua_tolstring(L, 2, &len);
    return key && len == std::strlen(name) && std::memcmp(key, name, len) == 0;
}

int HandIndex(lua_State* L) {
    Counter* c = CheckCounter(L);
    if (IsKey(L, "value")) {
        lua_pushnumber(L, c->Value());
        return 1;
    }
    return luaL_error(L, "no member");
}

int HandNewIndex(lua_State* L) {
    Counter* c = CheckCounter(L);
    if (IsKey(L, "value")) {
        // __newindex is called with object, key and value, hence index 3.
        c->SetValue(luaL_checknumber(L, 3));
        return 0;
    }
    return luaL_error(L, "no property");
}

void RegisterCounter(lua_State* L) {
    Class<Counter>(L, "Counter")
        .Method<&Counter::Add>("Add")
        .Property<&Counter::Value, &Counter::SetValue>("value")
        .Property<&Counter::Self>("self");
}

// One state with the JIT on, a counter as a bound userdata and the same handle under hand-written metatables.
class Fixture {
public:
    // Members are built in the order they are declared (engine_, L_, counter_), not as listed
    // here, so the engine exists before the counter that refers to it.
    Fixture() : L_(luaL_newstate()), counter_(engine_) {
        luaL_openlibs(L_);
        // Runs the registration in protected mode, since a Lua error outside it would panic and
        // end the process. The comma expression makes the lambda return 0 results.
        lua_cpcall(
            L_, [](lua_State* L) { return RegisterCounter(L), 0; }, nullptr);
        PushObject(L_, &counter_);
        lua_setglobal(L_, "bound");

        PushHandle();
        // With a table as __index, Lua finds Add without calling into C, so a method call enters C
        // once.
        lua_createtable(L_, 0, 1); // methods in a plain table
        lua_createtable(L_, 0, 1);
        lua_pushcfunction(L_, HandAdd);
        lua_setfield(L_, -2, "Add");
        lua_setfield(L_, -2, "__index");
        lua_setmetatable(L_, -2);
        lua_setglobal(L_, "handMethods");

        PushHandle();
        // A property has to be computed on each access, so here __index and __newindex are C
        // functions that receive the key.
        lua_createtable(L_, 0, 2); // properties through C functions
        lua_pushcfunction(L_, HandIndex);
        lua_setfield(L_, -2, "__index");
        lua_pushcfunction(L_, HandNewIndex);
        lua_setfield(L_, -2, "__newindex");
        lua_setmetatable(L_, -2);
        lua_setglobal(L_, "handProperties");

        // Each loop takes its object as a parameter, so the bound and the hand-written side run
        // the same Lua code and differ only in the metatable reached. jit.status returns several
        // values; the assignment keeps the first, the on flag.
        const char* loops = R"(
            function callLoop(o, n) for i = 1, n do o:Add(1) end end
            function readLoop(o, n) local s = 0 for i = 1, n do s = s + o.value end return s end
            function writeLoop(o, n) for i = 1, n do o.value = i end end
            function objectLoop(o, n) for i = 1, n do local x = o.self end end
            jitOn = jit.status()
        )";
        if (luaL_dostring(L_, loops) != 0) std::fprintf(stderr, "%s\n", lua_tostring(L_, -1));
    }
    // Closed in the destructor body, while counter_ and engine_ still exist, because closing runs
    // the finalizers of the userdata left in the state.
    ~Fixture() { lua_close(L_); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    lua_State* L() const { return L_; }
    Counter& GetCounter() { return counter_; }

    // Runs loop(object, kCallsPerRun) once per benchmark iteration.
    void Measure(benchmark::State& state, const char* loop, const char* object) {
        lua_getglobal(L_, "jitOn");
        const bool jitOn = lua_toboolean(L_, -1);
        lua_pop(L_, 1);
        // An error set before the loop makes it run zero times, so no timing with the interpreter
        // is reported.
        if (!jitOn) state.SkipWithError("the JIT is off");
        for (auto _ : state) {
            lua_getglobal(L_, loop);
            lua_getglobal(L_, object);
            lua_pushinteger(L_, kCallsPerRun);
            // The call pops the function and both arguments, which is why they are pushed anew
            // each time. Asking for 0 results drops readLoop's sum and keeps the stack level.
            if (lua_pcall(L_, 2, 0, 0) != 0) {
                // The message belongs to the Lua string, so it is handed over before the pop. The
                // break is needed because an error raised inside the loop does not end it.
                state.SkipWithError(lua_tostring(L_, -1));
                lua_pop(L_, 1);
                break;
            }
        }
        // Calls divided by time, then inverted, give seconds per call: 2,000 iterations in 0.02 s
        // are 2,000,000 calls, shown as 10 ns.
        state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCallsPerRun,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

private:
    void PushHandle() {
        // Only the raw handle is made here; the caller attaches the metatable that decides how it
        // behaves.
        auto* h = static_cast<ObjectHandle*>(lua_newuserdata(L_, sizeof(ObjectHandle)));
        *h = ObjectHandle{kObjectMagic, nullptr, &engine_.Registry(), counter_.Id()};
    }

    Engine engine_;
    lua_State* L_;
    Counter counter_;
};

// Each benchmark gets a state of its own, so traces compiled for one kind of object do not affect
// the other side's timing.
void BM_MethodBound(benchmark::State& state) { Fixture().Measure(state, "callLoop", "bound"); }
void BM_MethodHand(benchmark::State& state) { Fixture().Measure(state, "callLoop", "handMethods"); }
void BM_PropertyReadBound(benchmark::State& state) { Fixture().Measure(state, "readLoop", "bound"); }
void BM_PropertyReadHand(benchmark::State& state) { Fixture().Measure(state, "readLoop", "handProperties"); }
void BM_PropertyWriteBound(benchmark::State& state) { Fixture().Measure(state, "writeLoop", "bound"); }
void BM_PropertyWriteHand(benchmark::State& state) { Fixture().Measure(state, "writeLoop", "handProperties"); }
// A bound getter that returns an engine object: the push goes through the weak cache.
void BM_GetterReturningObject(benchmark::State& state) { Fixture().Measure(state, "objectLoop", "bound"); }

// Pushing an object that scripts already hold: a cache hit returning the same userdata.
void BM_PushSameObject(benchmark::State& state) {
    Fixture f;
    lua_State* L = f.L();
    PushObject(L, &f.GetCounter());
    PushObject(L, &f.GetCounter());
    // Raw equality bypasses any __eq metamethod, so two separate userdata for one object would be
    // told apart.
    const bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    if (!same) state.SkipWithError("pushing the same object twice gave two userdata");
    for (auto _ : state) {
        // The global "bound" still refers to this userdata, so garbage collection cannot empty the
        // weak cache entry between pushes.
        PushObject(L, &f.GetCounter());
        lua_pop(L, 1);
    }
    state.counters["same_userdata"] = same ? 1 : 0;
}

BENCHMARK(BM_MethodBound);
BENCHMARK(BM_MethodHand);
BENCHMARK(BM_PropertyReadBound);
BENCHMARK(BM_PropertyReadHand);
BENCHMARK(BM_PropertyWriteBound);
BENCHMARK(BM_PropertyWriteHand);
BENCHMARK(BM_GetterReturningObject);
BENCHMARK(BM_PushSameObject);

// The summary of ratios printed after the runs.
class SummaryReporter : public BestTimeReporter {
public:
    void PrintSummary() const override {
        std::printf("\nbinding cost against hand-written C API code (JIT on):\n");
        Ratio("method call", "BM_MethodBound", "BM_MethodHand", 1.2);
        Ratio("property read", "BM_PropertyReadBound", "BM_PropertyReadHand", 1.5);
        Ratio("property write", "BM_PropertyWriteBound", "BM_PropertyWriteHand", 1.5);
        // Times are in nanoseconds, the library's default unit. One iteration here is a single
        // push, so unlike the loop benchmarks it is not divided by kCallsPerRun.
        if (auto it = best_.find("BM_PushSameObject"); it != best_.end())
            std::printf("  push of an object scripts hold: %.1f ns, same userdata\n", it->second);
        if (auto it = best_.find("BM_GetterReturningObject"); it != best_.end())
            std::printf("  getter returning that object:   %.1f ns per read\n", it->second / kCallsPerRun);
    }

private:
    // Prints nothing if either side was filtered out. With 13,000 ns bound and 10,000 ns by hand
    // it shows 13.00 and 10.00 ns per call and ratio 1.30, which is OVER a limit of 1.2. The
    // verdict is only printed and does not change the exit code.
    void Ratio(const char* what, const char* bound, const char* hand, double limit) const {
        auto b = best_.find(bound), h = best_.find(hand);
        if (b == best_.end() || h == best_.end()) return;
        const double ratio = b->second / h->second;
        std::printf("  %-15s bound %6.2f ns, hand-written %6.2f ns, ratio %.2f (limit %.1f) %s\n", what,
                    b->second / kCallsPerRun, h->second / kCallsPerRun, ratio, limit, ratio <= limit ? "ok" : "OVER");
    }
};

} // namespace
} // namespace lumbera::script

int main(int argc, char** argv) {
    lumbera::script::SummaryReporter reporter;
    return RunBenchmarks(argc, argv, reporter);
}
