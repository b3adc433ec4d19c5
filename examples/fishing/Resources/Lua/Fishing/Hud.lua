-- The room's screen layer (content/Scene/RoomHud): the coin counter (GameUtils.ToMoneyString of the server's
-- coins), the leave button, a full-screen touch area whose presses and releases aim and fire the gun, and the
-- rewards floating up from a catch for kFloatSeconds.
local M = {}
M.__index = M

local kFloatSeconds, kFloatRise = 1.2, 120

function M.New(handlers)
    local self = setmetatable({ floats = {} }, M)
    self.root = ResourceMgr.Instance:LoadGameObject("scene", "RoomHud")
    local find = function(path) return self.root.transform:Find(path).gameObject end
    self.coins = find("Coins/Label"):GetComponent("Text")
    self.leave = find("Leave")
    self.touch = find("TouchArea")
    self.reward = find("Reward")
    local listener = EventTriggerListener.Get(self.touch)
    listener.onDown = EventTriggerListener_onDown(function(data) handlers.aim(data.position.x, data.position.y) end)
    listener.onUp = EventTriggerListener_onUp(function(data) handlers.fire(data.position.x, data.position.y) end)
    EventTriggerListener.Get(self.leave).onClick = EventTriggerListener_onClick(function() handlers.leave() end)
    return self
end

function M:SetCoins(coins)
    self.coins.text = GameUtils.ToMoneyString(coins) .. " coins"
end

-- A "+reward" rising from a screen point.
function M:Float(reward, x, y)
    local object = SceneObject.Instantiate(self.reward, self.root)
    object:SetActive(true)
    object:GetComponent("Text").text = "+" .. GameUtils.ToMoneyString(reward)
    local rect = object:GetComponent("RectTransform")
    rect.anchoredPosition = Vector2.New(x, y)
    self.floats[#self.floats + 1] = { object = object, rect = rect, x = x, y = y, age = 0 }
end

function M:Step(dt)
    local kept = {}
    for _, f in ipairs(self.floats) do
        f.age = f.age + dt
        if f.age >= kFloatSeconds then
            SceneObject.Destroy(f.object)
        else
            f.rect.anchoredPosition = Vector2.New(f.x, f.y + kFloatRise * f.age / kFloatSeconds)
            kept[#kept + 1] = f
        end
    end
    self.floats = kept
end

function M:Destroy()
    SceneObject.Destroy(self.root)
end

return M
