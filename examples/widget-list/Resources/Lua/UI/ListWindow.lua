-- A recycling list of 10,000 entries, two per line: the script keeps the data, the list only the count, and
-- the fill callback writes an entry into whichever reused item shows it. A flick through the pointer
-- scrolls it part of the way down.
local ListWindow = {}

function ListWindow.New()
    return setmetatable({}, { __index = ListWindow })
end

local kCount = 10000
local shades = { { 0.18, 0.42, 0.62, 1 }, { 0.14, 0.33, 0.50, 1 } }

function ListWindow.Awake(self, behaviour, gameObject, utils)
    self.listObject = utils.Find(gameObject, "List")
    self.list = self.listObject:GetComponent("UIGroup")
    self.fills = 0
    self.list.onInitializeItem = UIGroup_OnInitializeItem(function(item, index)
        self.fills = self.fills + 1
        item.transform:Find("Label").gameObject:GetComponent("Text").text = string.format("Fish No. %d", index + 1)
        item:GetComponent("Image").color = Color.New(unpack(shades[math.floor(index / 2) % 2 + 1]))
    end)
    self.list:OnInit(kCount)
    self.clock = 0
    -- The frame driver's global Update reports once the flick has settled.
    Update = function(deltaTime) self:Tick(deltaTime) end
end

function ListWindow.Start(self)
    -- A long flick up (the content follows the finger, then glides on).
    EventSystem.Drag(self.listObject, 0, 2400, 0.25)
end

function ListWindow.Tick(self, deltaTime)
    self.clock = self.clock + deltaTime
    if not self.reported and self.clock > 2 then
        self.reported = true
        local objects = self.list.scrollRect.content.transform.childCount
        print(string.format("widget-list: %d entries, %d item objects, %d fills", kCount, objects, self.fills))
    end
end

return ListWindow
