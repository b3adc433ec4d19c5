-- Runs once when the client starts. The package holds no game table (Global/LGameMgr.lua): the game can only
-- start once the update window has brought the release's scripts into the download folder.
function Main()
    print("update: checking for updates")
    WindowMgr.Instance:CreateUIByName("UICheckUpdate", true)
end
