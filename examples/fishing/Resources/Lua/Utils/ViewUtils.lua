-- Every window's Awake gets a fresh helper table from New (the window component requires this module).
local ViewUtils = {}

function ViewUtils.New()
    local u = {}
    -- The child at a path below a window, e.g. u.Find(window, "Panel/Login").
    function u.Find(gameObject, path)
        local t = gameObject.transform:Find(path)
        return t and t.gameObject
    end
    function u.Text(gameObject, path) return u.Find(gameObject, path):GetComponent("Text") end
    return u
end

return ViewUtils
