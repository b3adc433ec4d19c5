-- The script of the window "UI/HelloWindow" (its template's UIMonoBehaviour names it "HelloWindow").
local HelloWindow = {}
local ShareImages = require("UI/ShareImages")

-- Each window gets its own table.
function HelloWindow.New()
    return setmetatable({}, { __index = HelloWindow })
end

function HelloWindow.Awake(self, behaviour, gameObject, utils)
    self.behaviour = behaviour
    self.button = utils.Find(gameObject, "Button")
    self.title = utils.Find(gameObject, "Title"):GetComponent("Text")
    -- Inside Awake the window manager has not registered the window yet.
    print(string.format("hello: window Awake (GUID %d, title '%s', %.0f x %.0f at size %d)", behaviour.GUID,
        self.title.text, self.title.preferredWidth, self.title.preferredHeight, self.title.fontSize))
    behaviour:AddClickCall_L(self.button, HelloWindow.OnStartClick, self)
    ShareImages.Show(gameObject, utils)
end

function HelloWindow.OnEnable(self) print("hello: window OnEnable") end

function HelloWindow.Start(self)
    print(string.format("hello: window Start (GUID %d, path %s)", self.behaviour.GUID, self.behaviour.UIPath))
end

function HelloWindow.OnStartClick(self, button)
    print("hello: clicked " .. button.name .. " of window " .. self.behaviour.GUID)
    if self.onClick then self.onClick() end
end

function HelloWindow.OnDisable(self) print("hello: window OnDisable") end
function HelloWindow.OnDestroy(self) print("hello: window OnDestroy") end

return HelloWindow
