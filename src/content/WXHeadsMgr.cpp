#include "content/WXHeadsMgr.h"

#include "core/HttpGet.h"
#include "engine/assets/Texture.h"
#include "engine/scene/Engine.h"
#include "platform_if/QrEncoder.h"

#include <span>
#include <utility>

namespace lumbera {

namespace {

// The whole texture, pivot at its lower-left corner.
Sprite* WholeSprite(Engine& engine, const std::string& name, Texture& texture) {
    return engine.CreateAsset<Sprite>(name, Ref<Texture>(&texture),
                                      Rect{0, 0, float(texture.Width()), float(texture.Height())}, glm::vec2{0, 0});
}

} // namespace

// Named, not anonymous: the download task's coroutine frame holds one, and a member of an anonymous type would
// give the frame internal linkage in part.
namespace wx_heads_mgr_detail {

// Takes the URL's entry out of the downloads under way however the download task ends: finished, failed, or
// stopped with the component (disabled or destroyed), so a later request never waits for a download that is gone.
class LoadingEntry {
public:
    LoadingEntry(WXHeadsMgr& mgr, std::string url) : mgr_(&mgr), url_(std::move(url)) {}
    ~LoadingEntry() {
        if (WXHeadsMgr* mgr = mgr_.Get()) mgr->m_headLoading.erase(url_);
    }
    LoadingEntry(const LoadingEntry&) = delete;
    LoadingEntry& operator=(const LoadingEntry&) = delete;

private:
    Ref<WXHeadsMgr> mgr_;
    std::string url_;
};

} // namespace wx_heads_mgr_detail

void WXHeadsMgr::GetWXHead(const std::optional<std::string>& url, Image* headImage) {
    if (!url || url->empty()) return;
    if (auto loading = m_headLoading.find(*url); loading != m_headLoading.end()) {
        loading->second.emplace_back(headImage);
        return;
    }
    if (auto cached = m_cacheHeads.find(*url); cached != m_cacheHeads.end() && cached->second.Alive()) {
        if (headImage) headImage->SetSprite(cached->second.Get());
        return;
    }
    m_headLoading[*url] = {Ref<Image>(headImage)};
    // An inactive manager starts no task (and says so); nothing may then wait for it. A task that ended at once
    // has taken its entry out already.
    if (!StartTask(DownloadHead(*url)).Running()) m_headLoading.erase(*url);
}

FrameTask WXHeadsMgr::DownloadHead(std::string url) {
    wx_heads_mgr_detail::LoadingEntry entry(*this, url);
    Engine& engine = GetEngine();
    const ServiceSlot<IHttpClient>& http = engine.GetServices().http;
    if (!http.Wired()) {
        engine.GetLog().Warning("Avatar '" + url + "' not downloaded: " + http.MissingMessage());
        co_return;
    }
    HttpGet get(http.Get(), url);
    co_await get;
    if (!get.Failure().empty()) {
        engine.GetLog().Warning("Avatar '" + url + "' not downloaded: " + get.Failure());
        co_return;
    }
    const std::string& body = get.Body();
    std::string error;
    Texture* texture =
        Texture::Decode(engine, url, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()), error);
    if (!texture) {
        engine.GetLog().Warning("Avatar '" + url + "' not shown: the download is no picture (" + error + ")");
        co_return;
    }
    Sprite* sprite = WholeSprite(engine, url, *texture);
    m_cacheHeads[url] = sprite;
    for (const Ref<Image>& waiting : m_headLoading[url])
        if (Image* image = waiting.Get()) image->SetSprite(sprite);
}

void WXHeadsMgr::SetShareQRTexture(const std::optional<std::string>& url, Image* image) {
    if (!url) return;
    if (auto cached = m_cacheQRTexture.find(*url); cached != m_cacheQRTexture.end() && cached->second.Alive()) {
        if (image) image->SetSprite(cached->second.Get());
        return;
    }
    Engine& engine = GetEngine();
    const ServiceSlot<const IQrEncoder>& encoder = engine.GetServices().qrEncoder;
    if (!encoder.Wired()) {
        engine.GetLog().Warning("Share QR picture of '" + *url + "' not made: " + encoder.MissingMessage());
        return;
    }
    QrEncodeResult encoded = encoder.Get().Encode(*url, kQrSize, kQrSize, kQrMargin);
    if (!encoded.Ok()) {
        engine.GetLog().Warning("Share QR picture of '" + *url + "' not made: " + encoded.error);
        return;
    }
    Texture* texture = engine.CreateAsset<Texture>(*url, kQrSize, kQrSize);
    if (!texture->SetImage(std::move(encoded.image))) {
        engine.GetLog().Warning("Share QR picture of '" + *url + "' not made: the encoder gave no valid picture");
        engine.Destroy(texture);
        return;
    }
    Sprite* sprite = WholeSprite(engine, *url, *texture);
    if (image) image->SetSprite(sprite);
    m_cacheQRTexture[*url] = sprite;
}

void WXHeadsMgr::ClearCache() {
    Engine& engine = GetEngine();
    for (auto& [url, sprite] : m_cacheHeads) {
        if (Sprite* s = sprite.Get()) {
            // The texture was made for this sprite alone; left behind it would be held until the engine ends.
            engine.Destroy(s->GetTexture());
            engine.Destroy(s);
        }
    }
    m_cacheHeads.clear();
}

} // namespace lumbera
