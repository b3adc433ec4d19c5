-- Shows the scrolling news banner over a row of hanging, swaying lines.
-- WIDGET=banner or WIDGET=floatline in the environment shows only that one.
local only = os.getenv("WIDGET")

local function Banner()
    UIWorldBannerMsg.SetBannerMsgLoop(2)
    UIWorldBannerMsg.AddMsg("Lucky catch! Player Ahai landed a golden whale worth 88,000 coins")
    UIWorldBannerMsg.AddMsg("The treasure hunt starts at 20:00 in room 3")
end

tassels = {}
local elapsed = 0

local function Tassels()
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
    for i, c in ipairs(colours) do
        local o = SceneObject.New("Tassel" .. i)
        tassels[i] = {object = o, x = -0.18 + (i - 1) * 0.09}
        GameUtils.SetPosition(o, tassels[i].x, 0.3, 0)
        local line = o:AddComponent("LineRenderer")
        line.startWidth = 0.014
        line.endWidth = 0.004
        line.startColor = Color.New(c[1], c[2], c[3], 1)
        line.endColor = Color.New(c[1], c[2], c[3], 0.6)
        local tassel = o:AddComponent("FloatLineManager")
        tassel.startPhase = i * 1.3
        tassel.Anispeed = 12
        tassel.ac = {0, 0, 0.5, 0.02, 1, 0.05}
        tassel.ac2 = {0, 0, 1, 0.035}
    end
end

function Main()
    if only ~= "floatline" then Banner() end
    if only ~= "banner" then Tassels() end
end

-- The tassels' tops swing, so the lines trail behind them.
function Update(deltaTime)
    elapsed = elapsed + deltaTime
    for i, t in ipairs(tassels) do
        GameUtils.SetPosition(t.object, t.x + 0.02 * math.sin(elapsed * 2.5 + i), 0.3, 0)
    end
end
