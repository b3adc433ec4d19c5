-- The widgets window: a leaderboard of 300 players in a recycling list (a dozen reused rows), a radar chart of
-- one player's five stats (its values are in the template) and a page view of three events with dots under it.
-- It plays itself: the list scrolls down a little, then the page view turns to its second page; at the end it
-- prints what it shows.
local ShowcaseWindow = {}

function ShowcaseWindow.New()
    return setmetatable({}, { __index = ShowcaseWindow })
end

local kPlayers = 300
local names = { "Ahai", "Mingyu", "Lulu", "Kenta", "Sora", "Bao", "Rin", "Long", "Mei", "Tao", "Yuki", "Jun" }
local shades = { { 0.16, 0.3, 0.46, 1 }, { 0.12, 0.24, 0.38, 1 } }

-- "1,234,567"
local function Grouped(n)
    local s = tostring(n)
    while true do
        local t, k = string.gsub(s, "^(%d+)(%d%d%d)", "%1,%2")
        s = t
        if k == 0 then return s end
    end
end

local function Player(index)
    return { name = names[(index * 7) % #names + 1] .. (index + 1),
             score = 998000 - index * 3100 - (index * index * 37) % 900 }
end

function ShowcaseWindow.Awake(self, behaviour, gameObject, utils)
    self.listObject = utils.Find(gameObject, "Leaderboard/List")
    self.list = self.listObject:GetComponent("UIGroup")
    self.fills = 0
    self.list.onInitializeItem = UIGroup_OnInitializeItem(function(item, index)
        self.fills = self.fills + 1
        local p = Player(index)
        local t = item.transform
        t:Find("Rank").gameObject:GetComponent("Text").text = "#" .. (index + 1)
        t:Find("Name").gameObject:GetComponent("Text").text = p.name
        t:Find("Score").gameObject:GetComponent("Text").text = Grouped(p.score)
        item:GetComponent("Image").color = Color.New(unpack(shades[index % 2 + 1]))
    end)
    self.list:OnInit(kPlayers)

    self.pager = utils.Find(gameObject, "Events/Pager"):GetComponent("PageView")
    self.dots = {}
    for i = 1, 3 do self.dots[i] = utils.Find(gameObject, "Events/Dots/Dot" .. i):GetComponent("Image") end
    self.pageLabel = utils.Find(gameObject, "Events/PageLabel"):GetComponent("Text")
    self.clock = 0
    table.insert(tickers, function(deltaTime) self:Tick(deltaTime) end)
end

-- The list glides from the top to 8 % of the way down between 0.3 s and 2.3 s; the page view turns at 2.5 s.
function ShowcaseWindow.Tick(self, deltaTime)
    self.clock = self.clock + deltaTime
    local t = math.min(math.max((self.clock - 0.3) / 2, 0), 1)
    if t > 0 and not self.listDone then
        local eased = t * t * (3 - 2 * t)
        self.list:SetNormalizedPosition(1 - 0.08 * eased)
        self.listDone = t >= 1
    end
    if self.clock >= 2.5 and not self.turned then
        self.turned = true
        self.pager:pageTo(1)
    end
    local page = self.pager.curIndex
    for i, dot in ipairs(self.dots) do
        dot.color = i == page + 1 and Color.New(1, 0.85, 0.35, 1) or Color.New(0.35, 0.42, 0.52, 1)
    end
    self.pageLabel.text = string.format("%d / %d", page + 1, self.pager.ChildCount)
    if self.clock >= 4.6 and not self.reported then
        self.reported = true
        self:Report()
    end
end

function ShowcaseWindow.Report(self)
    local first
    for i = 0, self.list.scrollRect.content.transform.childCount - 1 do
        local row = self.list.scrollRect.content.transform:GetChild(i)
        local rank = tonumber(string.match(row:Find("Rank").gameObject:GetComponent("Text").text, "#(%d+)"))
        if rank and row.gameObject:GetComponent("CanvasGroup").alpha > 0 and (not first or rank < first) then
            first = rank
        end
    end
    print(string.format("widgets: list of %d players, %d row objects, %d fills, top row #%s",
        kPlayers, self.list.scrollRect.content.transform.childCount, self.fills, tostring(first)))
    print(string.format("widgets: page view on page %d of %d", self.pager.curIndex + 1, self.pager.ChildCount))
    local text = UIWorldBannerMsg.m_TxtMsg
    print(string.format("widgets: banner shows \"%s\"", text and text.text or ""))
end

return ShowcaseWindow
