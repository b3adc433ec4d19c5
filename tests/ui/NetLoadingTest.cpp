/*
 * Exercises the overlay that blocks the screen while the game waits for a network answer.
 * StartLoading opens one window, or rearms the one already open, and registers a handler in the
 * packet centre for each awaited id. An awaited packet, the time-out, EndLoading or the window
 * manager can end it, and its handlers must then go too. Packets are dispatched directly and time
 * is stepped by hand, so results can be checked right after each call. The panel inside appears
 * half a second after the window, which keeps quick answers from flashing it.
 */
#include "UiFixture.h"

#include "core/NetLoadingHook.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "net/NetPacketCenter.h"
#include "ui/NetLoadingSetup.h"
#include "ui/UINetLoading.h"
#include "ui/WindowMgr.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

using namespace lumbera;
using lumbera::test::UiFixture;

namespace {

using Ids = std::vector<int32_t>;

// The shell's own overlay template (the package has none), a booted game table that records window opens
// and closes, and packets dispatched straight through the engine's packet centre.
class NetLoading : public UiFixture {
protected:
    void SetUp() override { Boot(); }
    void Run(double seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(seconds);
    }
    NetPacketCenter& Center() { return engine.Singleton<NetPacketCenter>(); }
    // The packet has an empty body, since the overlay is expected to react to the id alone.
    void Dispatch(int32_t id) { Center().MessageDispatch(PacketInfo(id, 0, std::vector<uint8_t>{}, 0)); }
    // How many callbacks the id has now.
    size_t Handlers(int32_t id) {
        // An id without registrations may have no list at all, which counts as zero handlers.
        NetPacketCenter::CallbackList list = Center().GetPacketRegister(id);
        return list ? list->size() : 0;
    }
    UINetLoading* Now() { return UINetLoading::LoadingNow(engine); }
    // No overlay, a destroyed panel and an inactive panel all come out as false, so tests that
    // expect false check the overlay separately where it matters.
    bool PanelShown() {
        UINetLoading* overlay = Now();
        return overlay && overlay->m_loadingAnim.Alive() && overlay->m_loadingAnim->ActiveSelf();
    }
    // Counts live windows by path, which would reveal a second overlay that LoadingNow, returning
    // a single one, could not.
    size_t OpenOverlays() {
        size_t n = 0;
        for (const WindowMgr::OpenWindow& w : Windows().m_UIOpening)
            if (w.path == "UI/UINetLoading" && w.window.Alive()) ++n;
        return n;
    }
};

struct AnswerCase {
    const char* name;
    Ids awaited;
    int32_t arriving;
};

TEST_F(NetLoading, TheFirstAwaitedAnswerClosesTheOverlayAndRemovesEveryHandler) {
    const AnswerCase cases[] = {
        {"second of two", {101, 102}, 102},
        {"first of two", {101, 102}, 101},
        {"same id twice", {9, 9}, 9}, // both registrations run in that one dispatch; the second finds it closed
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one engine, so the log is emptied and the GUID is read from the window
        // instead of being assumed to be 1.
        ClearEvents();
        UINetLoading::StartLoading(engine, 10.0f, c.awaited);
        ASSERT_NE(Now(), nullptr);
        const int64_t guid = Now()->GUID;
        // At least one, because the case {9, 9} registers the same id twice.
        for (int32_t id : c.awaited) EXPECT_GE(Handlers(id), 1u);
        Dispatch(c.arriving);
        EXPECT_EQ(Now(), nullptr);
        for (int32_t id : c.awaited) EXPECT_EQ(Handlers(id), 0u) << "id " << id;
        EXPECT_EQ(Events(), "open:" + std::to_string(guid) + ",close:" + std::to_string(guid));
        Run(11.0); // the time-out went with the overlay
        EXPECT_EQ(Events(), "open:" + std::to_string(guid) + ",close:" + std::to_string(guid));
    }
}

TEST_F(NetLoading, TheSocketManagersHookOpensTheOverlay) {
    SetUpNetLoading(engine);
    engine.GetServices().Get<NetLoadingHook>().start(10.0f, Ids{101, 102});
    ASSERT_NE(Now(), nullptr);
    EXPECT_EQ(OpenOverlays(), 1u);
    EXPECT_EQ(Handlers(101), 1u);
    EXPECT_EQ(Handlers(102), 1u);
    // 41 frames of 0.25 seconds make 10.25, just past the 10 seconds handed to the hook.
    Run(0.25, 41);
    EXPECT_EQ(Now(), nullptr);
    EXPECT_EQ(Handlers(101), 0u);
}

TEST_F(NetLoading, OtherHandlersOfTheSameDispatchStillRun) {
    std::vector<std::string> calls;
    int before = 0, after = 0;
    // Registered on either side of the overlay's own handler. The overlay closes and removes its
    // handler in the middle of the dispatch, and that must not make the list skip "b".
    Center().RegisterRequest(102, PacketCallback(&before, &before, [&](const PacketInfo&) { calls.push_back("a"); }));
    UINetLoading::StartLoading(engine, 0.0f, Ids{102});
    Center().RegisterRequest(102, PacketCallback(&after, &after, [&](const PacketInfo&) { calls.push_back("b"); }));
    Dispatch(102);
    EXPECT_EQ(Now(), nullptr);
    EXPECT_THAT(calls, testing::ElementsAre("a", "b"));
    // Three handlers were registered and just the overlay's was removed.
    EXPECT_EQ(Handlers(102), 2u);
}

TEST_F(NetLoading, ASecondStartReplacesTheIdsAndRestartsTheTimeOutInTheSameWindow) {
    UINetLoading::StartLoading(engine, 0.0f, Ids{101});
    UINetLoading* first = Now();
    Run(3.0);
    UINetLoading::StartLoading(engine, 5.0f, Ids{103});
    EXPECT_EQ(Now(), first);
    EXPECT_EQ(OpenOverlays(), 1u);
    EXPECT_EQ(Handlers(101), 0u);
    EXPECT_EQ(Handlers(103), 1u);
    // The new ids replace the old ones and are not added to them, so packet 101 leaves the overlay
    // open.
    EXPECT_EQ(Now()->m_protoListenTo, Ids{103});
    Dispatch(101); // no longer awaited
    ASSERT_EQ(Now(), first);
    Run(4.0);
    UINetLoading::StartLoading(engine, 5.0f, Ids{103}); // restarts the 5 s
    // 8.5 seconds have passed since the 5-second time-out was first set. The overlay is still open
    // only because the last start began the count again; 0.6 more makes 5.1 and ends it.
    Run(4.5);
    EXPECT_EQ(Now(), first);
    EXPECT_EQ(Handlers(103), 1u);
    Run(0.6);
    EXPECT_EQ(Now(), nullptr);
    EXPECT_EQ(Handlers(103), 0u);
    EXPECT_EQ(Events(), "open:1,close:1");
}

TEST_F(NetLoading, TheTimeOutEndsTheOverlaySilentlyAndNoneMeansItStays) {
    UINetLoading::StartLoading(engine, 2.0f);
    Run(1.9);
    EXPECT_NE(Now(), nullptr);
    Run(0.2);
    EXPECT_EQ(Now(), nullptr);
    EXPECT_EQ(Events(), "open:1,close:1");

    // A negative time-out and no awaited ids leave nothing that could end the overlay, so a minute
    // later it is still there until EndLoading.
    UINetLoading::StartLoading(engine, -1.0f, std::nullopt);
    Run(1.0, 60);
    EXPECT_NE(Now(), nullptr);
    UINetLoading::EndLoading(engine);
    EXPECT_EQ(Now(), nullptr);
}

TEST_F(NetLoading, ThePanelShowsHalfASecondAfterOpeningAndARearmDoesNotDelayIt) {
    UINetLoading::StartLoading(engine, 0.0f, Ids{7});
    ASSERT_TRUE(Now()->m_loadingAnim.Alive());
    EXPECT_EQ(Now()->m_loadingAnim->Name(), "LoadingPanel");
    EXPECT_FALSE(PanelShown());
    Run(0.3);
    // Rearmed at 0.3 seconds. The panel is still hidden at 0.45 and visible at 0.55; had the delay
    // restarted, it would not show before 0.8.
    UINetLoading::StartLoading(engine, 0.0f, Ids{8});
    Run(0.15);
    EXPECT_FALSE(PanelShown());
    Run(0.1);
    EXPECT_TRUE(PanelShown());
}

TEST_F(NetLoading, AQuickAnswerClosesTheOverlayBeforeThePanelEverShows) {
    UINetLoading::StartLoading(engine, 0.0f, Ids{7});
    // The panel is watched through a Ref because the window that owns it is about to be destroyed.
    Ref<SceneObject> panel = Now()->m_loadingAnim;
    Run(0.4);
    EXPECT_FALSE(panel->ActiveSelf());
    Dispatch(7);
    EXPECT_EQ(Now(), nullptr);
    // Steps past the half-second mark, where the pending show would have come, and the panel is
    // gone instead.
    Run(0.2);
    EXPECT_FALSE(panel.Alive());
}

TEST_F(NetLoading, ReenablingHidesThePanelForAFreshHalfSecond) {
    UINetLoading::StartLoading(engine);
    SceneObject& window = Now()->GetSceneObject();
    Run(0.3);
    // Toggling the window restarts the delay. At 0.6 seconds in total just 0.3 count, so the panel
    // stays hidden; another 0.25 makes 0.55 and shows it.
    window.SetActive(false);
    window.SetActive(true);
    Run(0.3); // the first enable's show would fall here
    EXPECT_FALSE(PanelShown());
    Run(0.25);
    EXPECT_TRUE(PanelShown());
}

TEST_F(NetLoading, TheDefaultStartWaitsForIdZeroWithoutATimeOut) {
    UINetLoading::StartLoading(engine);
    EXPECT_EQ(Now()->m_protoListenTo, Ids{0});
    EXPECT_EQ(Now()->m_timeOut, 0.0f);
    // Neither 30 seconds nor a packet with another id ends it, so a time-out of 0 means none and
    // id 0 is matched like any other id.
    Run(1.0, 30);
    Dispatch(1);
    EXPECT_NE(Now(), nullptr);
    Dispatch(0);
    EXPECT_EQ(Now(), nullptr);
    EXPECT_EQ(Handlers(0), 0u);
}

TEST_F(NetLoading, EndLoadingTwiceOrWithNothingOpenDoesNothing) {
    UINetLoading::EndLoading(engine);
    EXPECT_EQ(Events(), "");
    UINetLoading::StartLoading(engine, 0.0f, Ids{5});
    UINetLoading::EndLoading(engine);
    UINetLoading::EndLoading(engine);
    EXPECT_EQ(Events(), "open:1,close:1");
    EXPECT_EQ(Handlers(5), 0u);
    UINetLoading::StartLoading(engine, 0.0f, Ids{5}); // a new window after the end
    // A second GUID proves that a new window was opened and the ended one was not revived.
    EXPECT_EQ(Now()->GUID, 2);
    EXPECT_EQ(Handlers(5), 1u);
}

TEST_F(NetLoading, AWindowClosedByOtherMeansTakesItsHandlersWithIt) {
    UINetLoading::StartLoading(engine, 3.0f, Ids{9});
    Windows().CloseAll(false);
    // LoadingNow forgets the overlay at once, though its object and handlers last until the end of
    // the frame. A packet arriving in that gap must not close it a second time.
    EXPECT_EQ(Now(), nullptr);
    Dispatch(9); // the window is still there until the frame ends
    Run(0.02);
    EXPECT_EQ(Handlers(9), 0u);
    Dispatch(9);
    // Goes past the 3-second time-out, which must have gone with the window, or a second close
    // would be logged.
    Run(4.0);
    UINetLoading::StartLoading(engine, 0.0f, Ids{9});
    EXPECT_EQ(OpenOverlays(), 1u);
    EXPECT_EQ(Events(), "open:1,close:1,open:2");
}

TEST_F(NetLoading, TheShellTemplateBlocksTheWholeScreenInTheWindowLayer) {
    UINetLoading::StartLoading(engine);
    UINetLoading* overlay = Now();
    EXPECT_EQ(overlay->UIType, UIType::WindowUI);
    auto* blocker = overlay->GetSceneObject().GetComponent<Image>();
    ASSERT_NE(blocker, nullptr);
    // The blocker takes taps although its alpha is 0, so the screen is blocked while the game
    // stays visible behind it.
    EXPECT_TRUE(blocker->RaycastTarget());
    EXPECT_EQ(blocker->Color().a, 0.0f);
    Transform* spinner = overlay->GetTransform().Find("LoadingPanel/Spinner");
    ASSERT_NE(spinner, nullptr);
    // Waits until the panel has appeared, so the spinner is active when its angle is compared over
    // 0.1 seconds.
    Run(0.6);
    const float angle = spinner->LocalEulerAngles().z;
    Run(0.1);
    EXPECT_NE(spinner->LocalEulerAngles().z, angle);
}

// A package whose own "UI/UINetLoading" (which wins over the shell's) lacks the overlay component.
class NetLoadingPackage : public NetLoading {
protected:
    void SetUp() override {
        // Added before Boot so that this bare window is the one found when the overlay is opened.
        WindowBundle("UI/UINetLoading", WindowJson("UINetLoading", ""));
        Boot();
    }
};

TEST_F(NetLoadingPackage, AWindowWithoutTheOverlayComponentIsRefused) {
    // The refusal must leave nothing behind: no current overlay, no handler for id 4 and no open
    // window.
    EXPECT_THROW(UINetLoading::StartLoading(engine, 0.0f, Ids{4}), std::runtime_error);
    EXPECT_EQ(Now(), nullptr);
    EXPECT_EQ(Handlers(4), 0u);
    EXPECT_EQ(OpenOverlays(), 0u);
}

struct ScriptCase {
    const char* call;
    float timeOut;
    std::optional<Ids> awaited;
};

TEST_F(NetLoading, ScriptsStartItInEveryFormAndEndIt) {
    // Leaving out all arguments waits for id 0, but a lone number or an explicit nil waits for no
    // id. A lone table gives the ids and leaves the time-out at 0.
    const ScriptCase cases[] = {
        {"UINetLoading.StartLoading()", 0.0f, Ids{0}},
        {"UINetLoading.StartLoading(3)", 3.0f, std::nullopt},
        {"UINetLoading.StartLoading({4, 5})", 0.0f, Ids{4, 5}},
        {"UINetLoading.StartLoading(nil)", 0.0f, std::nullopt},
        {"UINetLoading.StartLoading(2, {6})", 2.0f, Ids{6}},
        {"UINetLoading.StartLoading(2, nil)", 2.0f, std::nullopt},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.call);
        Lua(c.call);
        ASSERT_NE(Now(), nullptr);
        EXPECT_EQ(Now()->m_timeOut, c.timeOut);
        EXPECT_EQ(Now()->m_protoListenTo, c.awaited);
        // Scripts can read the current overlay as well, and must see it as open while it is.
        Lua("isOpen = UINetLoading.m_loadingNow ~= nil");
        EXPECT_EQ(Global("isOpen"), "true");
        Lua("UINetLoading.EndLoading()");
        EXPECT_EQ(Now(), nullptr);
        // Cases without awaited ids have no handlers to look for, so the loop runs zero times.
        for (int32_t id : c.awaited.value_or(Ids{})) EXPECT_EQ(Handlers(id), 0u);
    }
    // Arguments of the wrong type raise a script error, and the last check shows that neither
    // failed call left an overlay open.
    EXPECT_THAT(ErrorOf("UINetLoading.StartLoading('soon')"), testing::HasSubstr("StartLoading"));
    EXPECT_THAT(ErrorOf("UINetLoading.StartLoading(1, {'a'})"), testing::Not(testing::IsEmpty()));
    EXPECT_EQ(Now(), nullptr);
}

} // namespace
