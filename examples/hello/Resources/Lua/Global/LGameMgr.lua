-- The game table: the shell calls its fields as plain functions.
local LGameMgr = {}
local HostFlow = require("Global/HostFlow")

local elapsed, ticks = 0, 0

-- Things to do after some game time, run from Update.
local pending, clock = {}, 0
local function After(seconds, fn) pending[#pending + 1] = { at = clock + seconds, fn = fn } end
local function RunPending()
    local due = {}
    for i = #pending, 1, -1 do
        if pending[i].at <= clock then
            table.insert(due, 1, pending[i].fn)
            table.remove(pending, i)
        end
    end
    for _, fn in ipairs(due) do fn() end
end

-- Opens the hello window, clicks its button through the event system (a real press and release at the
-- button's centre, hit-tested like a finger), asks through a message box and shows a toast.
local function ShowWindows()
    local windows = WindowMgr.Instance
    windows:SetScreenRatio(false)
    local ui = windows:CreateUIByName("HelloWindow", true)
    if ui == nil then
        print("hello: no window; pack the example content first")
        return
    end
    local window = ui.UITable
    print(string.format("hello: window '%s' with %d children on layer %s", ui.name, ui.transform.childCount,
        ui.transform.parent.name))
    window.onClick = function()
        local box = UIMessageBox.Show("要开始游戏吗?", "Lumbera",
            UIMessageBox_OnBtnClick(function()
                print("hello: message box: sure")
                UISimpleMsg.Show("欢迎来到 Lumbera!")
            end),
            UIMessageBox_OnBtnClick(function() print("hello: message box: cancel") end))
        print(string.format("hello: message box '%s' asks '%s'", box.Title.text, box.Context.text))
        -- Once it has popped open, press its sure button like a player would.
        After(0.5, function() EventSystem.Click(box.SureButton) end)
    end
    After(0.5, function() EventSystem.Click(window.button) end)
    -- The toast closes itself two seconds after it starts; then the hello window is closed by its GUID.
    After(3.5, function() windows:Close(ui.GUID) end)
end

-- Loads the example content (made by `lumbera pack examples/hello/content examples/hello/StreamingAssets`)
-- through the resource manager and prints what came back.
local function LoadContent()
    local mgr = ResourceMgr.Instance
    print("hello: bundles are read from " .. ResourceMgr.DataPath .. " first, then from the package")

    -- Mixed-case bundle names are folded for asset loads: "UI/HelloWindow" is the bundle ui/hellowindow,
    -- opened after its dependency "common". (Its window template is opened by the window manager below.)
    local text = mgr:LoadUObject("UI/HelloWindow", "HelloText")
    print("hello: text says: " .. (text and text.text:gsub("%s+$", "") or "(none)"))

    local icon = mgr:LoadTexture("Common", "HelloIcon")
    if icon then print(string.format("hello: texture %s is %d x %d", icon.name, icon.width, icon.height)) end
    local down = mgr:LoadSprite("Common", "ButtonDown")
    if down then print(string.format("hello: sprite %s of texture %s", down.name, down.texture.name)) end
    print(string.format("hello: bundle common has %d sprites", #mgr:LoadAllSprites("Common")))

    -- Asynchronous members return a task that starts when the script runs it.
    local task = mgr:LoadAssetBundleAsync("common", function(bundle)
        print("hello: async open of common gave " .. tostring(bundle ~= nil) .. " (already open, so at once)")
    end)
    task:Run()
    mgr:LoadUObjectAsync("Common", "ButtonUp", function(o)
        print("hello: async load gave " .. (o and o.name or "nothing"))
    end):Run()

    -- The root preloads queued objects one per frame into the manager's cache.
    GameMgr.Instance:PreloadUObjectEnqueue("Common", "Buttons")
end

-- The sea under the windows: a camera, three fish from the bundle "sea" swimming across and round, a sandy
-- seabed mesh and a fishing line that hangs down to the first fish.
local fish = {}
local line
local function MakeSea()
    local sea = ResourceMgr.Instance:LoadGameObject("Sea", "Sea")
    if sea == nil then return end
    for i, name in ipairs({ "Fish1", "Fish2", "Fish3" }) do
        local f = sea.transform:Find(name)
        local renderer = f.gameObject:GetComponent("SpriteRenderer")
        -- A fish flipped on x faces left and swims that way.
        fish[#fish + 1] = { transform = f, speed = (renderer.flipX and -1 or 1) * (0.8 + 0.5 * i) }
    end
    line = sea.transform:Find("Line").gameObject:GetComponent("LineRenderer")
    line.positionCount = 2
    print(string.format("hello: the sea has %d fish under camera %s", #fish, Camera.main.name))
end

local function Swim(deltaTime)
    for _, f in ipairs(fish) do
        local p = f.transform.localPosition
        local x = p.x + f.speed * deltaTime
        if x > 5 then x = -5 elseif x < -5 then x = 5 end
        f.transform.localPosition = Vector3.New(x, p.y, p.z)
    end
    if line then
        -- From above the screen's top to the first fish's mouth (its scale 1.5 puts it 0.75 units ahead).
        local p = fish[1].transform.localPosition
        line:SetPosition(0, Vector3.New(p.x + 0.5, 7, 0))
        line:SetPosition(1, Vector3.New(p.x + 0.75, p.y + 0.05, 0))
    end
end

function LGameMgr.Start()
    print("hello: game table Start, imei " .. GameMgr.Instance:OnGetImei())
    local root = SceneObject.New("HelloRoot")
    local child = SceneObject.New("Child")
    child.transform:SetParent(root.transform, false)
    LuaExtensions.SetPos(child, 1, 2, 3)
    local p = child.transform.localPosition
    print(string.format("hello: made %s/%s at (%g, %g, %g)", root.name, child.name, p.x, p.y, p.z))
    LoadContent()
    -- Background music (content/Music/bgm, looping); the window's button clicks with its UIButtonSound.
    -- Without an audio device both play silently.
    local audio = AudioManager.Instance
    audio:SetBgAudioVolume(0.6)
    audio:PlayBgMusic("Music/bgm")
    print("hello: background music " .. tostring(audio.prevBgMusic))
    MakeSea()
    ShowWindows()
    HostFlow.Start()
end

function LGameMgr.OnNativeMsgGet(id, text)
    HostFlow.OnNativeMsgGet(id, text)
end

function LGameMgr.OnUIOpen(ui)
    print(string.format("hello: window %s opened with GUID %d", ui.UIPath, ui.GUID))
end

function LGameMgr.OnUIClose(ui)
    print(string.format("hello: window %s closes", ui.UIPath))
end

function LGameMgr.OnApplicationFocus(focus)
    print("hello: focus " .. tostring(focus))
end

-- The frame driver calls these globals every frame.
function Update(deltaTime, unscaledDeltaTime)
    clock = clock + deltaTime
    RunPending()
    Swim(deltaTime)
    elapsed = elapsed + deltaTime
    if elapsed >= 1 then
        elapsed = elapsed - 1
        ticks = ticks + 1
        print(string.format("hello: timer tick %d at frame %d (game time %.2f s)", ticks, Time.frameCount, Time.time))
        if ticks == 2 then
            -- What the player sees, read back as a texture (nil, with a logged reason, when nothing draws).
            local shot = GameUtils.CaptureScreen(0, 0, Screen.width, Screen.height)
            if shot then print(string.format("hello: captured the screen, %d x %d", shot.width, shot.height)) end
        end
        if ticks == 4 then
            print("hello: done")
            os.exit(0)
        end
    end
end

return LGameMgr
