-- Opens the list window; the window scrolls itself (see UI/ListWindow.lua).
local LGameMgr = {}

function LGameMgr.Start()
    WindowMgr.Instance:SetScreenRatio(false)
    if WindowMgr.Instance:CreateUIByName("ListWindow", true) == nil then
        print("widget-list: no window; pack the example content first")
    end
end
function LGameMgr.OnUIOpen(ui) end
function LGameMgr.OnUIClose(ui) end

return LGameMgr
