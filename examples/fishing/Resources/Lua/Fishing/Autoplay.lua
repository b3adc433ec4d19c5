-- The scripted player of the room (FISHING_AUTOPLAY=1): through the pointer, as a player would, it presses and
-- releases on a live creature about once every kEvery seconds for kSeconds, then clicks the leave button.
local M = {}
M.__index = M

local kEvery, kSeconds, kFirstAt = 1.0, 20, 0.5

function M.New(room)
    return setmetatable({ room = room, elapsed = 0, nextAt = kFirstAt, left = false }, M)
end

function M:Step(dt)
    self.elapsed = self.elapsed + dt
    if self.left then return end
    if self.pressed then
        EventSystem.PointerUp(self.pressed.x, self.pressed.y)
        self.pressed = nil
    end
    if self.elapsed >= kSeconds then
        self.left = true
        print("fishing: autoplay clicks leave")
        EventSystem.Click(self.room.hud.leave)
        return
    end
    if self.elapsed >= self.nextAt then
        self.nextAt = self.nextAt + kEvery
        local target = self.room:Target()
        if target then
            self.pressed = target
            EventSystem.PointerDown(target.x, target.y)
        end
    end
end

return M
