-- The fishing demo: bring the content up to date from the update server, then log in to the demo game server,
-- pick a room in the lobby and play in the room's scene.
local Figures = require("Utils/Figures")

function Main()
    if os.getenv("LUMBERA_UPDATE_URL") == nil then
        print("fishing: no update server (LUMBERA_UPDATE_URL is not set); starting with the package's content")
        -- false: keep this state; the game table is loaded from Global/LGameMgr.lua.
        GameMgr.Instance:StartGame(false)
        return
    end
    -- The update window downloads what changed and then starts the game in a fresh script state
    -- (Global/LGameMgr.lua, from the download folder when the update brought one).
    print("fishing: checking for updates at " .. os.getenv("LUMBERA_UPDATE_URL"))
    Figures.MarkUpdateStart()
    WindowMgr.Instance:CreateUIByName("UICheckUpdate", true)
end
