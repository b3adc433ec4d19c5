-- Runs once when the client starts, in the first script state.
print("hello: Main.lua loaded")

function Main()
    print("hello: Main() called, starting the game")
    -- false: keep this state; true would close and recreate it at the end of the frame.
    GameMgr.Instance:StartGame(false)
end
