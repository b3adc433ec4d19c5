// The services record: a backend or record that was never wired is reported by name, never made up; the
// engine's singletons are made with their engine.
#include "engine/scene/Engine.h"
#include "platform_if/CrashReporter.h"
#include "platform_if/HostActivity.h"
#include "platform_if/HttpClient.h"
#include "platform_if/ImageCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace lumbera;

namespace {

// Runs the read and returns the error's text. A read that succeeds gives "(no error)", which makes
// the comparison fail readably; other kinds of exception pass through and fail the test.
std::string MissingMessage(const std::function<void()>& read) {
    try {
        read();
    } catch (const MissingServiceError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(EngineServices, ABackendThatWasNeverWiredIsNamedWhenRead) {
    Engine engine;
    Services& s = engine.GetServices();
    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // Each read is wrapped in a function because it throws as soon as it is made, and it has to do
    // so inside MissingMessage.
    const Case cases[] = {
        {[&] { s.host.Get(); }, "No host activity is wired into this engine"},
        {[&] { s.crashReporter.Get(); }, "No crash reporter is wired into this engine"},
        {[&] { s.http.Get(); }, "No HTTP client is wired into this engine"},
        {[&] { s.imageCodec.Get(); }, "No image codec is wired into this engine"},
        {[&] { engine.GetWorkers(); }, "No worker pool is wired into this engine"},
    };
    for (const Case& c : cases) EXPECT_EQ(MissingMessage(c.read), c.message);
    // The same text can be had without provoking the exception.
    EXPECT_EQ(s.imageCodec.MissingMessage(), "No image codec is wired into this engine");
}

class FakeHttp : public IHttpClient {
public:
    HttpRequestId Get(const std::string&, HttpRequestCallbacks) override { return 0; }
    void Abort(HttpRequestId) override {}
    void SetResponseCacheEnabled(bool enabled) override { cache = enabled; }
    bool ResponseCacheEnabled() const override { return cache; }
    bool cache = true;
};

TEST(EngineServices, BackendsAreLentOrSharedAndCanBeUnwired) {
    // Declared outside the engine's block, since a backend wired by reference must outlive the
    // engine that uses it.
    FakeHttp lent;
    auto shared = std::make_shared<FakeHttp>();
    std::weak_ptr<FakeHttp> watch = shared;
    {
        Engine engine;
        Services& s = engine.GetServices();
        s.http.Wire(lent);
        EXPECT_EQ(&s.http.Get(), &lent);
        // Wiring again takes the place of the lent backend, so the calls below reach the shared
        // one.
        s.http.Wire(shared);
        shared.reset();
        EXPECT_FALSE(watch.expired()); // the engine shares it now
        s.http.Get().SetResponseCacheEnabled(false);
        EXPECT_FALSE(watch.lock()->cache);
        s.http.Unwire();
        EXPECT_FALSE(s.http.Wired());
        // The test gave up its own pointer above, so unwiring drops the last owner and the backend
        // is freed while the engine still lives.
        EXPECT_TRUE(watch.expired());
    }
    EXPECT_TRUE(lent.cache); // a lent backend is only used, never released
}

// A record is looked up by its type; kServiceName supplies the name that appears in the error when
// it is missing.
struct PathsRecord {
    static constexpr const char* kServiceName = "PathsRecord";
    std::string dir;
};

TEST(EngineServices, RecordsAreSetOnceAndReadAnywhereAndAMissingOneIsNamed) {
    Engine engine;
    Services& s = engine.GetServices();
    EXPECT_EQ(s.Find<PathsRecord>(), nullptr);
    EXPECT_EQ(MissingMessage([&] { s.Get<PathsRecord>(); }), "No PathsRecord is wired into this engine");
    s.Set(PathsRecord{"/first"});
    EXPECT_EQ(s.Get<PathsRecord>().dir, "/first");
    s.Set(PathsRecord{"/second"}); // replaces
    EXPECT_EQ(s.Get<PathsRecord>().dir, "/second");
    // Find and Get give the same stored record, not copies of it.
    EXPECT_EQ(s.Find<PathsRecord>(), &s.Get<PathsRecord>());
}

// A manager that needs its engine gets it when it is made.
struct Manager {
    // Records the current engine at the moment of construction, so the test can tell it apart from
    // the engine passed in.
    explicit Manager(Engine& engine) : engine(engine), current(Engine::Current()) {}
    Engine& engine;
    Engine* current;
};
// Has no constructor taking an engine, so Singleton must also be able to make a type by default.
struct Plain {
    int value = 7;
};

TEST(EngineServices, SingletonsAreMadeWithTheirEngineOnFirstUse) {
    Engine a;
    Engine b; // the running engine; a's manager is still a's
    // FindSingleton only looks and makes nothing, so it returns null until Singleton has been
    // called on that same engine. The manager made for `a` therefore never appears in `b`.
    EXPECT_EQ(a.FindSingleton<Manager>(), nullptr);
    Manager& m = a.Singleton<Manager>();
    EXPECT_EQ(&m.engine, &a);
    EXPECT_EQ(m.current, &b);
    EXPECT_EQ(&a.Singleton<Manager>(), &m);
    EXPECT_EQ(a.FindSingleton<Manager>(), &m);
    EXPECT_EQ(b.FindSingleton<Manager>(), nullptr);
    EXPECT_EQ(a.Singleton<Plain>().value, 7);
}

} // namespace
