/*
 * Drives WXHeadsMgr end to end: a local HTTP server hands out real PNG and JPEG bytes, a curl
 * client fetches them, and the decoded pictures are read back from the sprites of Image widgets.
 * The fixture wires client, image codec and QR encoder into the engine services. HTTP events are
 * posted to the engine's queue, so a test calls GetWXHead and then runs the engine until
 * m_headLoading is empty. Tests look straight into the manager's maps, while the server's request
 * count per path tells a cache hit from a new download. QR pictures need no waiting:
 * SetShareQRTexture has set the sprite when it returns.
 */
#include "content/WXHeadsMgr.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/QrencodeEncoder.h"
#include "core/GameMgr.h"
#include "engine/assets/Texture.h"
#include "engine/scene/SceneObject.h"
#include "script/binding/Binding.h"
#include "support/CoreFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/RunProcess.h"

#include <httplib.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include <unistd.h>

namespace lumbera::test {
namespace {

// A 3 x 2 picture whose pixels all differ, so a decoded avatar shows it came from this file.
PixelImage Avatar() {
    PixelImage image;
    image.width = 3;
    image.height = 2;
    // Pixel i is (40i, 200 - 30i, 90, 255): the first is (0, 200, 90, 255), the last, i = 5, is
    // (200, 50, 90, 255), so no channel leaves the range of a byte.
    for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {uint8_t(40 * i), uint8_t(200 - 30 * i), 90, 255});
    return image;
}

// The length comes from the iterators, not from a terminator, so zero bytes inside an encoded
// picture survive.
std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Serves a real PNG and JPEG avatar, error statuses and a body that is no picture; counts the requests per path.
class AvatarServer : public LoopbackHttpServer {
public:
    AvatarServer() {
        const PngJpegImageCodec codec;
        png_ = AsText(codec.EncodePng(Avatar()).bytes);
        jpeg_ = AsText(codec.EncodeJpeg(Avatar()).bytes);
        httplib::Server& routes = Routes();
        // Routes are registered before Start, so the first request already finds them.
        Serve("/head.png", 200, png_, "image/png");
        Serve("/other.png", 200, png_, "image/png");
        Serve("/head.jpg", 200, jpeg_, "image/jpeg");
        Serve("/missing", 404, "no such avatar", "text/plain");
        // The body is a valid PNG on purpose: only the status tells that this is a failure, so a
        // manager that looked at the bytes alone would be caught.
        Serve("/fail", 500, png_, "image/png");
        // The reverse of /fail: the status is fine and only decoding can turn the body down.
        Serve("/text", 200, "<html>not a picture</html>", "text/html");
        // Starts failing, then serves the picture: a failure must not stick to the URL.
        routes.Get("/flaky", [this](const httplib::Request& req, httplib::Response& res) {
            // Count includes the request being served, so the first one sees 1 and gets the 500,
            // and the second sees 2 and gets the picture.
            if (Count(req.path) == 1) {
                res.status = 500;
                return;
            }
            res.set_content(png_, "image/png");
        });
        Start();
    }
    // The handlers use requests_, mutex_ and png_, which are gone by the time the base destructor
    // runs, so the server has to stop here, while they still exist.
    ~AvatarServer() { Stop(); }

    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        // Uses find, not operator[], so that asking about a path nobody requested gives 0 and adds
        // no entry.
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }

private:
    // Handlers run on the server's threads while the test reads the counts on its own, hence the
    // lock around the map.
    int Count(const std::string& path) {
        std::lock_guard lock(mutex_);
        return ++requests_[path];
    }
    // Body and type are captured by value because the handler lives on long after this call has
    // returned.
    void Serve(const std::string& path, int status, std::string body, std::string type) {
        Routes().Get(path, [this, status, body, type](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.status = status;
            res.set_content(body, type);
        });
    }

    std::string png_;
    std::string jpeg_;
    mutable std::mutex mutex_;
    std::map<std::string, int> requests_;
};

class WXHeadsMgrTest : public CoreFixture {
protected:
    WXHeadsMgrTest() {
        engine.GetServices().http.Wire(client);
        engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
        engine.GetServices().qrEncoder.Wire(std::make_shared<QrencodeEncoder>());
    }

    // Asks Instance on each call instead of keeping a pointer. A test that destroys the manager
    // reaches the new component through the same expression.
    WXHeadsMgr& Mgr() { return *WXHeadsMgr::Instance(engine); }
    Image* Widget(const std::string& name = "Avatar") {
        SceneObject* o = engine.CreateObject(name);
        o->AddComponent<RectTransform>();
        return o->AddComponent<Image>();
    }
    // A sprite that can be told from a downloaded one by its address, for tests that must show a
    // widget was left as it was.
    Sprite* Placeholder() {
        return engine.CreateAsset<Sprite>("placeholder", engine.CreateAsset<Texture>("placeholder", 1, 1),
                                          Rect{0, 0, 1, 1});
    }
    // A URL stays in m_headLoading, with the widgets waiting for it, until its download ends in
    // success, failure or a stop.
    bool Idle() { return Mgr().m_headLoading.empty(); }
    // Runs until every download has ended; a stuck one fails the test.
    void WaitForDownloads() {
        // ASSERT_TRUE returns only from this helper, so after a timeout the calling test still
        // goes on to its own checks.
        ASSERT_TRUE(RunUntil([this] { return Idle(); }));
    }

    AvatarServer server;
    // Goes before the server, closing its kept-alive connections, so the server stops at once.
    CurlHttpClient client{[this](std::function<void()> event) { engine.Queue().Post(std::move(event), "HTTP event"); }};
    // The fixture's idle client takes over from this one for whatever aborts after it.
    ~WXHeadsMgrTest() override { engine.GetServices().http.Wire(http); }
};

// Checks size, rectangle and pivot but no pixels, because the JPEG avatar passes through here too.
// The first two checks are ASSERTs since the later ones follow the pointers.
void ExpectAvatar(const Sprite* sprite) {
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->GetTexture(), nullptr);
    EXPECT_EQ(sprite->GetTexture()->Width(), 3);
    EXPECT_EQ(sprite->GetTexture()->Height(), 2);
    EXPECT_EQ(sprite->GetRect(), (Rect{0, 0, 3, 2}));
    EXPECT_EQ(sprite->Pivot(), glm::vec2(0, 0));
}

TEST_F(WXHeadsMgrTest, OneDownloadFillsEveryWaitingWidgetAndLaterRequestsUseTheCache) {
    for (const char* path : {"/head.png", "/head.jpg"}) {
        SCOPED_TRACE(path);
        const std::string url = server.Url(path);
        Image* a = Widget();
        Image* b = Widget();
        Image* c = Widget();
        // No frame runs between the three calls, so the first starts the download and the other
        // two join its list.
        for (Image* image : {a, b, c}) Mgr().GetWXHead(url, image);
        ASSERT_EQ(Mgr().m_headLoading.at(url).size(), 3u);
        WaitForDownloads();

        EXPECT_EQ(server.Requests(path), 1);
        ExpectAvatar(a->GetSprite());
        EXPECT_EQ(b->GetSprite(), a->GetSprite());
        EXPECT_EQ(c->GetSprite(), a->GetSprite());
        EXPECT_EQ(Mgr().m_cacheHeads.at(url).Get(), a->GetSprite());

        Image* later = Widget();
        Mgr().GetWXHead(url, later);
        // The hit is answered inside the call: nothing is waiting, and the sprite is set without
        // running a frame.
        EXPECT_TRUE(Idle());
        EXPECT_EQ(later->GetSprite(), a->GetSprite());
        EXPECT_EQ(server.Requests(path), 1);
    }
    // The JPEG keeps its pixels close to the original; the PNG exactly.
    const Texture* png = Mgr().m_cacheHeads.at(server.Url("/head.png"))->GetTexture();
    EXPECT_EQ(png->Pixels(), Avatar().rgba);
}

TEST_F(WXHeadsMgrTest, WidgetDestroyedWhileWaitingIsSkipped) {
    const std::string url = server.Url("/head.png");
    Image* gone = Widget("Gone");
    Image* kept = Widget("Kept");
    Mgr().GetWXHead(url, gone);
    Mgr().GetWXHead(url, kept);
    // The destroyed widget is the first in the waiting list, so a manager that stumbled over it
    // would leave the second one without its picture.
    engine.DestroyImmediate(&gone->GetSceneObject());
    WaitForDownloads();
    ExpectAvatar(kept->GetSprite());
    EXPECT_EQ(server.Requests("/head.png"), 1);
}

TEST_F(WXHeadsMgrTest, EmptyOrAbsentUrlDoesNothing) {
    Image* image = Widget();
    Mgr().GetWXHead(std::string(), image);
    Mgr().GetWXHead(std::nullopt, image);
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(Mgr().m_cacheHeads.empty());
    EXPECT_EQ(image->GetSprite(), nullptr);
}

TEST_F(WXHeadsMgrTest, FailedDownloadLeavesNoEntryKeepsTheWidgetAndIsTriedAgain) {
    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {
        {"/missing", "HTTP 404"},
        {"/fail", "HTTP 500"},
        {"/text", "no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.Url(c.path);
        Image* image = Widget();
        // With a sprite already in place, a failure that wrote null to the widget would show; on a
        // fresh widget it would look the same as no change.
        Sprite* before = Placeholder();
        image->SetSprite(before);
        // Drops the warnings of the previous case, so the checks below can only be met by this
        // one.
        log.Clear();
        Mgr().GetWXHead(url, image);
        WaitForDownloads();
        EXPECT_EQ(Mgr().m_cacheHeads.count(url), 0u);
        EXPECT_EQ(image->GetSprite(), before);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Avatar '" + url + "'")) << "no warning naming the URL";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.why));

        // The second request must reach the server again, making its count 2. A remembered failure
        // or a leftover waiting entry would keep it at 1.
        Mgr().GetWXHead(url, image);
        WaitForDownloads();
        EXPECT_EQ(server.Requests(c.path), 2);
    }
}

// No response arrives here, so there is no status to judge. The waiting entry has to go all the
// same, or WaitForDownloads would time out.
TEST_F(WXHeadsMgrTest, RefusedConnectionIsAFailureToo) {
    const std::string url = RefusingUrl() + "head.png";
    Image* image = Widget();
    Mgr().GetWXHead(url, image);
    WaitForDownloads();
    EXPECT_EQ(Mgr().m_cacheHeads.count(url), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Avatar '" + url + "' not downloaded"));
}

TEST_F(WXHeadsMgrTest, RequestAfterAFailureDownloadsAndShowsThePicture) {
    const std::string url = server.Url("/flaky");
    Image* image = Widget();
    Mgr().GetWXHead(url, image);
    WaitForDownloads();
    EXPECT_EQ(image->GetSprite(), nullptr);
    Mgr().GetWXHead(url, image);
    WaitForDownloads();
    ExpectAvatar(image->GetSprite());
    EXPECT_EQ(server.Requests("/flaky"), 2);
}

TEST_F(WXHeadsMgrTest, ClearCacheDestroysCachedAvatarsButNotTheDownloadUnderWay) {
    const std::string cachedUrl = server.Url("/other.png");
    Image* old = Widget();
    Mgr().GetWXHead(cachedUrl, old);
    WaitForDownloads();
    // The Ref can still be asked whether the sprite lives after it was destroyed, which a raw
    // pointer could not tell.
    Ref<Sprite> oldSprite = old->GetSprite();
    ASSERT_TRUE(oldSprite.Alive());

    const std::string url = server.Url("/head.png");
    Image* image = Widget();
    Mgr().GetWXHead(url, image);
    // Called while /head.png is still waiting: the cache is emptied at once, but the waiting list
    // is kept, so the picture still reaches its widget and enters the new cache.
    Mgr().ClearCache();
    EXPECT_TRUE(Mgr().m_cacheHeads.empty());
    WaitForDownloads();
    Frame(); // destroyed assets go at the end of a frame

    EXPECT_FALSE(oldSprite.Alive());
    ExpectAvatar(image->GetSprite());
    EXPECT_EQ(Mgr().m_cacheHeads.at(url).Get(), image->GetSprite());
    // The cleared URL downloads again.
    Mgr().GetWXHead(cachedUrl, old);
    WaitForDownloads();
    EXPECT_EQ(server.Requests("/other.png"), 2);
    ExpectAvatar(old->GetSprite());
}

TEST_F(WXHeadsMgrTest, StoppedDownloadLeavesNothingWaiting) {
    const std::string url = server.Url("/head.png");
    // Disabled: the task stops with the component, and the URL no longer counts as downloading.
    Image* image = Widget();
    Mgr().GetWXHead(url, image);
    Mgr().SetEnabled(false);
    // Checked with no frame in between: disabling must empty the waiting list itself. A URL left
    // there would make later requests join a download that no longer runs.
    EXPECT_TRUE(Idle());
    // A disabled manager starts no download, and leaves no URL waiting for one.
    Mgr().GetWXHead(url, image);
    EXPECT_TRUE(Idle());
    Mgr().SetEnabled(true);

    // Destroyed: the next Instance is a new component that downloads again and fills its widget.
    Mgr().GetWXHead(url, image);
    engine.DestroyImmediate(&Mgr().GetSceneObject());
    // Gives leftover events of the abandoned request some frames to arrive; none of them may touch
    // the widget.
    Frames(3);
    EXPECT_EQ(image->GetSprite(), nullptr);
    Mgr().GetWXHead(url, image);
    WaitForDownloads();
    ExpectAvatar(image->GetSprite());
}

TEST_F(WXHeadsMgrTest, SameShareTextGivesTheSameSprite) {
    Image* a = Widget();
    Image* b = Widget();
    Mgr().SetShareQRTexture(std::string("https://example.com/share?id=7"), a);
    Mgr().SetShareQRTexture(std::string("https://example.com/share?id=7"), b);
    ASSERT_NE(a->GetSprite(), nullptr);
    EXPECT_EQ(a->GetSprite(), b->GetSprite());
    // Kept for the last check of this test, which compares addresses to show the cached sprite is
    // still the same object.
    const Sprite& sprite = *a->GetSprite();
    EXPECT_EQ(sprite.GetRect(), (Rect{0, 0, 256, 256}));
    EXPECT_EQ(sprite.Pivot(), glm::vec2(0, 0));
    EXPECT_EQ(sprite.GetTexture()->Width(), 256);
    EXPECT_EQ(sprite.GetTexture()->Height(), 256);

    // An empty text is a code too.
    Image* empty = Widget();
    Mgr().SetShareQRTexture(std::string(), empty);
    EXPECT_NE(empty->GetSprite(), nullptr);
    // Another text is another picture; an absent one changes nothing.
    Mgr().SetShareQRTexture(std::string("https://example.com/share?id=8"), b);
    EXPECT_NE(b->GetSprite(), a->GetSprite());
    Mgr().SetShareQRTexture(std::nullopt, b);
    // Three entries: id=7, the empty text and id=8. The repeated id=7 and the absent text add
    // none.
    EXPECT_EQ(Mgr().m_cacheQRTexture.size(), 3u);
    // Clearing the avatars keeps the QR pictures.
    Mgr().ClearCache();
    // Destroyed assets only go at the end of a frame, so without this one a sprite wrongly
    // destroyed by ClearCache could still seem present.
    Frame();
    EXPECT_EQ(a->GetSprite(), &sprite);
}

TEST_F(WXHeadsMgrTest, TextTooLongForAQrCodeIsAWarning) {
    Image* image = Widget();
    // Lower-case letters need a QR code's byte mode, which holds at most 2953 bytes, so 4000 fit
    // in no version at any error correction level. Capitals would go into the denser alphanumeric
    // mode.
    Mgr().SetShareQRTexture(std::string(4000, 'x'), image);
    EXPECT_EQ(image->GetSprite(), nullptr);
    EXPECT_TRUE(Mgr().m_cacheQRTexture.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "too long for a QR code"));
}

// Tries the directories of PATH in order and returns the first executable match, or an empty
// string if there is none.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // getenv returns null when PATH is unset; the empty stream then yields no directory and the
    // search finds nothing.
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

TEST_F(WXHeadsMgrTest, QrPictureDecodesToTheShareText) {
    const std::string zbarimg = FindOnPath("zbarimg");
    if (zbarimg.empty())
        GTEST_SKIP() << "zbarimg (Debian package zbar-tools) is not installed: QR pictures not decoded";
    const std::string texts[] = {
        "https://example.com/s?u=42",
        // Short Chinese text: a reader guesses no character set for it, the code has to say UTF-8.
        "https://example.com/invite?name=你好",
        // A long link with Chinese text and an emoji: more modules, and bytes beyond ASCII.
        "https://share.example.com/invite?from=%E7%8E%A9%E5%AE%B6&name=" + std::string("捕鱼达人·好友邀请🎣") +
            "&ref=" + std::string(300, 'a'),
    };
    const PngJpegImageCodec codec;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Image* image = Widget();
        Mgr().SetShareQRTexture(text, image);
        ASSERT_NE(image->GetSprite(), nullptr);
        const PixelImage& pixels = image->GetSprite()->GetTexture()->GetImage();
        // Black on white only, with white corners (the margin).
        for (size_t i = 0; i < pixels.rgba.size(); i += 4)
            ASSERT_TRUE(pixels.rgba[i] == 0 || pixels.rgba[i] == 255) << "pixel " << i / 4;
        // 255 is the last index of a 256-pixel side, so this compares two opposite corners.
        EXPECT_EQ(image->GetSprite()->GetTexture()->PixelAt(0, 0), image->GetSprite()->GetTexture()->PixelAt(255, 255));

        const std::filesystem::path file = data.Path() / "qr.png";
        data.Write("qr.png", AsText(codec.EncodePng(pixels).bytes));
        // With --raw the tool prints just the decoded text, without the code type in front, and -q
        // drops its statistics. It ends the text with a line break, hence the added "\n" in the
        // comparison.
        const ProcessResult decoded = RunProcess(zbarimg, {"--raw", "-q", file.string()});
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.out, text + "\n");
    }
}

TEST_F(WXHeadsMgrTest, ScriptsReachTheManagerThroughInstance) {
    Image* avatar = Widget("Avatar");
    Image* qr = Widget("Qr");
    engine.CreateObject("GameMgr")->AddComponent<GameMgr>();
    Frame(); // starts the script host
    lua_State* L = State()->L();
    // PushObject leaves the object on the Lua stack and lua_setglobal pops it, so the stack is
    // level again after each pair.
    script::PushObject(L, avatar);
    lua_setglobal(L, "avatar");
    script::PushObject(L, qr);
    lua_setglobal(L, "qr");
    // The two nil calls must pass as an absent URL and an absent text: no script error, and the
    // request made just before stays untouched.
    Lua("url = '" + server.Url("/head.png") +
        "'\n"
        "same = WXHeadsMgr.Instance == WXHeadsMgr.Instance\n"
        "WXHeadsMgr.Instance:GetWXHead(url, avatar)\n"
        "WXHeadsMgr.Instance:GetWXHead(nil, avatar)\n"
        "WXHeadsMgr.Instance:SetShareQRTexture('share me', qr)\n"
        "WXHeadsMgr.Instance:SetShareQRTexture(nil, qr)\n");
    EXPECT_EQ(Global("same"), "true");
    EXPECT_NE(qr->GetSprite(), nullptr);
    WaitForDownloads();
    ExpectAvatar(avatar->GetSprite());
    Lua("WXHeadsMgr.Instance:ClearCache()");
    EXPECT_TRUE(Mgr().m_cacheHeads.empty());
}

} // namespace
} // namespace lumbera::test
