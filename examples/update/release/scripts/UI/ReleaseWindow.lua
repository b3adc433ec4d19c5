-- The script of the window "UI/ReleaseWindow", downloaded with the release.
local ReleaseWindow = {}

function ReleaseWindow.New()
    return setmetatable({}, { __index = ReleaseWindow })
end

function ReleaseWindow.Awake(self, behaviour, gameObject, utils)
    self.behaviour = behaviour
    self.title = utils.Find(gameObject, "Title"):GetComponent("Text")
end

return ReleaseWindow
