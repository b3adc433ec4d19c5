-- One screen of widgets: the world banner scrolling across the top, a leaderboard (a recycling list), a
-- player's radar chart, a row of hanging float lines and a page view of events. The window is packed
-- content (content/UI/ShowcaseWindow, see UI/ShowcaseWindow.lua); the banner and the lines are made here.
-- WIDGET=banner or WIDGET=floatline in the environment shows only that one, each as large as the screen.
local only = os.getenv("WIDGET")

-- Frame callbacks; the window adds its own.
tickers = {}

local function Banner(speed)
    UIWorldBannerMsg.SetBannerMsgLoop(2)
    if speed then UIWorldBannerMsg.SetBannerSpeed(speed, 0) end
    UIWorldBannerMsg.AddMsg("Lucky catch! Player Ahai landed a golden whale worth 88,000 coins")
    UIWorldBannerMsg.AddMsg("The treasure hunt starts at 20:00 in room 3")
end

-- The lines alone fill the middle of the screen; next to the window they hang small under the radar chart.
-- (World units: the camera shows 0.9 of them from the screen's bottom to its top, 0 in the middle.)
local kLargeLines = { left = -0.18, step = 0.09, top = 0.3, points = 12, swing = 0.02,
                      width = 0.014, endWidth = 0.004,
                      ac = { 0, 0, 0.5, 0.02, 1, 0.05 }, ac2 = { 0, 0, 1, 0.035 } }
local kSmallLines = { left = 0.046, step = 0.04, top = -0.02, points = 3, swing = 0.01,
                      width = 0.008, endWidth = 0.0025,
                      ac = { 0, 0, 0.5, 0.012, 1, 0.03 }, ac2 = { 0, 0, 1, 0.02 } }

local function Tassels(shape)
    local cam = SceneObject.New("Main Camera")
    local camera = cam:AddComponent("Camera")
    camera.orthographic = true
    camera.orthographicSize = 0.45
    camera.clearFlags = 2
    camera.backgroundColor = Color.New(0.05, 0.12, 0.22, 1)
    GameUtils.SetPosition(cam, 0, 0, -10)
    local colours = {
        {1, 0.3, 0.3}, {1, 0.75, 0.2}, {0.4, 0.9, 0.4}, {0.3, 0.7, 1}, {0.8, 0.5, 1},
    }
    local tassels = {}
    for i, c in ipairs(colours) do
        local o = SceneObject.New("Tassel" .. i)
        tassels[i] = {object = o, x = shape.left + (i - 1) * shape.step}
        GameUtils.SetPosition(o, tassels[i].x, shape.top, 0)
        local line = o:AddComponent("LineRenderer")
        line.startWidth = shape.width
        line.endWidth = shape.endWidth
        line.startColor = Color.New(c[1], c[2], c[3], 1)
        line.endColor = Color.New(c[1], c[2], c[3], 0.6)
        local tassel = o:AddComponent("FloatLineManager")
        tassel.pointcount = shape.points
        tassel.startPhase = i * 1.3
        tassel.Anispeed = 12
        tassel.ac = shape.ac
        tassel.ac2 = shape.ac2
    end
    -- The tassels' tops swing, so the lines trail behind them.
    local elapsed = 0
    table.insert(tickers, function(deltaTime)
        elapsed = elapsed + deltaTime
        for i, t in ipairs(tassels) do
            GameUtils.SetPosition(t.object, t.x + shape.swing * math.sin(elapsed * 2.5 + i), shape.top, 0)
        end
    end)
end

function Main()
    if only == "banner" then
        Banner()
    elseif only == "floatline" then
        Tassels(kLargeLines)
    else
        Tassels(kSmallLines)
        if WindowMgr.Instance:CreateUIByName("ShowcaseWindow", true) == nil then
            print("widgets: no window; pack the example content first")
        end
        Banner(160)
    end
end

function Update(deltaTime)
    for _, tick in ipairs(tickers) do tick(deltaTime) end
end
