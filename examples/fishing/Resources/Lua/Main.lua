-- The fishing demo: log in to the demo game server, pick a room in the lobby, play in the room's scene.
function Main()
    -- false: keep this state; the game table is loaded from Global/LGameMgr.lua.
    GameMgr.Instance:StartGame(false)
end
