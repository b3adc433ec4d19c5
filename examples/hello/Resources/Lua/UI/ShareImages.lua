-- The hello window's two pictures from WXHeadsMgr: the QR code of a share link, drawn on the device, and a
-- player's avatar, downloaded once from the URL in LUMBERA_AVATAR_URL (scripts/run-example.sh serves one).
local ShareImages = {}

ShareImages.shareLink = "https://lumbera.example/invite?from=hello&name=你好"

function ShareImages.Show(gameObject, utils)
    local heads = WXHeadsMgr.Instance
    local qr = utils.Find(gameObject, "ShareQR"):GetComponent("Image")
    heads:SetShareQRTexture(ShareImages.shareLink, qr)
    print("hello: share QR picture of " .. ShareImages.shareLink)

    local url = os.getenv("LUMBERA_AVATAR_URL")
    if url == nil or url == "" then
        print("hello: no avatar server is set (LUMBERA_AVATAR_URL); the avatar stays empty")
        return
    end
    heads:GetWXHead(url, utils.Find(gameObject, "Avatar"):GetComponent("Image"))
    print("hello: avatar requested from " .. url)
end

return ShareImages
