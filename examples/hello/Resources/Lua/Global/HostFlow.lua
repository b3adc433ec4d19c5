-- A login, a share and a payment played through the host activity: each step starts when the answer to the
-- one before arrives (on the desktop the host answers from host-rules.json, after a delay).
local HostFlow = {}

local started

function HostFlow.Start()
    started = Time.frameCount
    print("hello: WeChat login asked at frame " .. started)
    GamePaySDK.WXLogin("snsapi_userinfo", "hello")
end

local next = {
    WXLoginSucc = function()
        print("hello: sharing a web page")
        GamePaySDK.WXShareWeb("", "Lumbera", "A sea of fish", "https://example.com/hello", "0")
    end,
    WXShareSucc = function(text)
        if text ~= "web" then return end
        print("hello: sharing an image")
        GamePaySDK.WXShareImg("", "hello.png", "0")
    end,
    ["WXShareSucc image"] = function()
        print("hello: paying")
        GamePaySDK.WXStartPay("1900000109", "gold-100", "hello-1", 1700000000, "signed-elsewhere")
    end,
}

-- Called by the game table for every native message the listener forwards.
function HostFlow.OnNativeMsgGet(id, text)
    print(string.format("hello: host answered %s '%s' at frame %d (game time %.2f s)", id, text, Time.frameCount,
        Time.time))
    local step = next[id .. " " .. text] or next[id]
    if step then step(text) end
end

return HostFlow
