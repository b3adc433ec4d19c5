-- The game table of the fishing demo: connects to the game server, opens the login window and keeps the
-- pushes every screen shares (the banner, a lost connection).
local Net = require("Net/FishingNet")
local Timer = require("Utils/Timer")
local Autoplay = require("Utils/Autoplay")
local Figures = require("Utils/Figures")

local LGameMgr = {}

-- The scripted player gives up this many seconds of wall time after the start.
local GIVE_UP_AFTER = 60
local now = require("socket.core").gettime
local started = now()

local function Fail(why)
    print("fishing: " .. why)
    if Autoplay.on then os.exit(1) end
    UIMessageBox.Show(why, "Lumbera Fishing")
end

function LGameMgr.Start()
    Figures.ReportUpdate()
    WindowMgr.Instance:SetScreenRatio(false)
    Net.onBanner = function(banner)
        print(string.format("fishing: banner %d: %s", banner.round, banner.text))
        UIWorldBannerMsg.AddMsg(banner.text)
    end
    Net.onLost = function() Fail("the connection to the game server was lost") end
    Net.Connect(function(connected, why)
        if not connected then return Fail(why) end
        print("fishing: connected")
        require("UI/Login").Open()
    end)
end

function LGameMgr.OnUIOpen(ui) end
function LGameMgr.OnUIClose(ui) end

function Update(deltaTime, unscaledDeltaTime)
    Timer.Tick(deltaTime)
    if Autoplay.on and now() - started > GIVE_UP_AFTER then
        print(string.format("fishing: gave up after %d s", GIVE_UP_AFTER))
        os.exit(1)
    end
end

return LGameMgr
