-- The game table of release 1.01. It only exists in the download folder: the update window fetched it, and
-- its GameMgr.StartGame(true) started a fresh script state that found it there.
local LGameMgr = {}

local RELEASE = "1.01"
local QUIT_AFTER_FRAMES = 5

local frames = 0

function LGameMgr.Start()
    local ui = WindowMgr.Instance:CreateUIByName("ReleaseWindow", true)
    if ui == nil then
        print("update: game started with release " .. RELEASE .. ", but its window did not open")
        os.exit(1)
    end
    local notes = ResourceMgr.Instance:LoadUObject("UI/ReleaseWindow", "Notes")
    print(string.format("update: game started with release %s, window %s open, showing '%s' (%s)", RELEASE,
        ui.UIPath, ui.UITable.title.text, notes and notes.text:gsub("%s+$", "") or "no notes"))
end

-- The frame driver calls this global every frame of the new state.
function Update()
    frames = frames + 1
    if frames == QUIT_AFTER_FRAMES then
        print("update: done")
        os.exit(0)
    end
end

return LGameMgr
