-- The game table: the shell calls its fields as plain functions.
local LGameMgr = {}

local elapsed, ticks = 0, 0

-- Loads the example content (made by `lumbera pack examples/hello/content examples/hello/StreamingAssets`)
-- through the resource manager and prints what came back.
local function LoadContent()
    local mgr = ResourceMgr.Instance
    print("hello: bundles are read from " .. ResourceMgr.DataPath .. " first, then from the package")

    -- Mixed-case bundle names are folded for asset loads: "UI/HelloWindow" is the bundle ui/hellowindow,
    -- opened after its dependency "common".
    local window = mgr:LoadGameObject("UI/HelloWindow", "HelloWindow")
    if window == nil then
        print("hello: no window template; pack the example content first")
        return
    end
    print(string.format("hello: window '%s' with %d children", window.name, window.transform.childCount))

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

function LGameMgr.Start()
    print("hello: game table Start, imei " .. GameMgr.Instance:OnGetImei())
    local root = SceneObject.New("HelloRoot")
    local child = SceneObject.New("Child")
    child.transform:SetParent(root.transform, false)
    LuaExtensions.SetPos(child, 1, 2, 3)
    local p = child.transform.localPosition
    print(string.format("hello: made %s/%s at (%g, %g, %g)", root.name, child.name, p.x, p.y, p.z))
    LoadContent()
end

function LGameMgr.OnApplicationFocus(focus)
    print("hello: focus " .. tostring(focus))
end

-- The frame driver calls these globals every frame.
function Update(deltaTime, unscaledDeltaTime)
    elapsed = elapsed + deltaTime
    if elapsed >= 1 then
        elapsed = elapsed - 1
        ticks = ticks + 1
        print(string.format("hello: timer tick %d at frame %d (game time %.2f s)", ticks, Time.frameCount, Time.time))
        if ticks == 3 then
            print("hello: done")
            os.exit(0)
        end
    end
end

return LGameMgr
