#pragma once

#include "core/MonoSingletion.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Ref.h"
#include "engine/tasks/FrameTask.h"
#include "engine/ui/Image.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumbera {

// Puts remote and generated pictures on image widgets: avatars downloaded once per URL (every widget that asks
// while the download runs is served by it) and QR pictures of share texts, each kept by its exact text.
class WXHeadsMgr : public MonoSingletion<WXHeadsMgr> {
    LUMBERA_TYPE(WXHeadsMgr, Component)
public:
    using MonoSingletion<WXHeadsMgr>::MonoSingletion;

    // The side of the square QR picture, in pixels, and its white border, in modules.
    static constexpr int kQrSize = 256;
    static constexpr int kQrMargin = 1;

    std::map<std::string, Ref<Sprite>> m_cacheHeads;
    // An entry exists exactly while the download of its URL runs; its widgets wait for that download.
    std::map<std::string, std::vector<Ref<Image>>> m_headLoading;
    std::map<std::string, Ref<Sprite>> m_cacheQRTexture;

    // Shows the avatar at `url` on `headImage`: from the cache, or once the URL's one download has ended. An
    // empty or absent URL does nothing; a failed download is a warning and leaves the widgets as they were.
    void GetWXHead(const std::optional<std::string>& url, Image* headImage);
    // Shows the QR picture of `url` (any text, an empty one too) on `image`, made on first use and then kept.
    void SetShareQRTexture(const std::optional<std::string>& url, Image* image);
    // Destroys the cached avatars; downloads under way and the QR pictures stay.
    void ClearCache();

private:
    FrameTask DownloadHead(std::string url);
};

} // namespace lumbera
