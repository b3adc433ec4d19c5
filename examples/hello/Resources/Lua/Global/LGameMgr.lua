-- The game table: the shell calls its fields as plain functions.
local LGameMgr = {}

local elapsed, ticks = 0, 0

function LGameMgr.Start()
    print("hello: game table Start, imei " .. GameMgr.Instance:OnGetImei())
    local root = SceneObject.New("HelloRoot")
    local child = SceneObject.New("Child")
    child.transform:SetParent(root.transform, false)
    LuaExtensions.SetPos(child, 1, 2, 3)
    local p = child.transform.localPosition
    print(string.format("hello: made %s/%s at (%g, %g, %g)", root.name, child.name, p.x, p.y, p.z))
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
