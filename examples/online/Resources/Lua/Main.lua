-- Runs once when the client starts, in the first script state.
function Main()
    -- false: keep this state; the game table is loaded from Global/LGameMgr.lua.
    GameMgr.Instance:StartGame(false)
end
