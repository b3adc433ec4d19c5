-- Runs once when the client starts: the game table opens the list window.
function Main()
    GameMgr.Instance:StartGame(false)
end
