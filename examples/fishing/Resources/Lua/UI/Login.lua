-- The login window: a name field (typed through the on-screen keyboard) and a login button. A good name opens
-- the lobby with a welcome toast; a name the server refuses gets a message box.
local Net = require("Net/FishingNet")
local Cmd = require("Net/FishingCmd")
local Autoplay = require("Utils/Autoplay")
local Figures = require("Utils/Figures")

local Login = {}

-- The name the scripted player types, after trying an empty one first to see the refusal.
local AUTOPLAY_NAME = "Ahai"

function Login.New() return setmetatable({}, { __index = Login }) end

function Login.Open() return WindowMgr.Instance:CreateUIByName("Login", true) end

function Login.Awake(self, behaviour, gameObject, utils)
    self.behaviour = behaviour
    self.field = utils.Find(gameObject, "Panel/NameField")
    self.keyboard = self.field:GetComponent("NetTouchScreenKeyboard")
    self.name = utils.Text(gameObject, "Panel/NameField/Name")
    self.hint = utils.Find(gameObject, "Panel/NameField/Hint")
    self.button = utils.Find(gameObject, "Panel/LoginButton")
    self.status = utils.Text(gameObject, "Status")
    self.keyboard.results = NetTouchScreenKeyboard_results(function(text) self:ShowName(text) end)
    behaviour:AddClickCall_L(self.field, Login.OnFieldClick, self)
    behaviour:AddClickCall_L(self.button, Login.OnLoginClick, self)
end

function Login.Start(self)
    print("fishing: login window open")
    Autoplay.Click(self.button, 1.0)
end

function Login.ShowName(self, text)
    self.name.text = text
    self.hint:SetActive(text == "")
end

function Login.OnFieldClick(self)
    self.keyboard:OnKeyboard("Your name", self.name.text, 16, false)
end

function Login.OnLoginClick(self)
    local name = self.name.text
    print(string.format("fishing: logging in as '%s'", name))
    self.status.text = "Logging in..."
    local sentAt = Figures.now()
    Net.onLogin = function(rep)
        Figures.ReportLogin(sentAt)
        self:OnLogin(rep)
    end
    Net.Login(name)
end

function Login.OnLogin(self, rep)
    Net.onLogin = nil
    if rep.result ~= Cmd.LOGIN_OK then
        print(string.format("fishing: login refused (result %d)", rep.result))
        self.status.text = ""
        local box = UIMessageBox.Show("That name cannot be used.\nType a name of 1 to 32 letters.", "Log in",
            UIMessageBox_OnBtnClick(function()
                Autoplay.Then(0.5, function()
                    print("fishing: typed the name " .. AUTOPLAY_NAME)
                    self:ShowName(AUTOPLAY_NAME)
                    Autoplay.Click(self.button, 0.5)
                end)
            end))
        Autoplay.Click(box.SureButton.gameObject)
        return
    end
    print(string.format("fishing: logged in as %s, %s coins", rep.nickname, GameUtils.AddThousandSeparator(rep.coins)))
    UISimpleMsg.Show("Welcome, " .. rep.nickname)
    WindowMgr.Instance:Close(self.behaviour.GUID)
    require("UI/Lobby").Show()
end

return Login
