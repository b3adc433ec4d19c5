-- Command ids of the demo's packets (main * 10000 + sub) and the message of content/Proto/Fishing.proto each
-- carries as its payload.
local FishingCmd = {
    LOGIN = 21001, LOGIN_REPLY = 21002,
    ROOM_LIST = 21003, ROOM_LIST_REPLY = 21004,
    ENTER = 21005, ENTER_REPLY = 21006,
    FIRE = 21007, FIRE_REPLY = 21008,
    SPAWN = 21009,
    LEAVE = 21011, LEAVE_REPLY = 21012,
    BANNER = 21020,
}

FishingCmd.MESSAGE = {
    [FishingCmd.LOGIN] = "fishing.LoginReq", [FishingCmd.LOGIN_REPLY] = "fishing.LoginRep",
    [FishingCmd.ROOM_LIST] = "fishing.RoomListReq", [FishingCmd.ROOM_LIST_REPLY] = "fishing.RoomListRep",
    [FishingCmd.ENTER] = "fishing.EnterRoomReq", [FishingCmd.ENTER_REPLY] = "fishing.EnterRoomRep",
    [FishingCmd.FIRE] = "fishing.FireReq", [FishingCmd.FIRE_REPLY] = "fishing.FireRep",
    [FishingCmd.SPAWN] = "fishing.CreatureSpawn",
    [FishingCmd.LEAVE] = "fishing.LeaveRoomReq", [FishingCmd.LEAVE_REPLY] = "fishing.LeaveRoomRep",
    [FishingCmd.BANNER] = "fishing.Banner",
}

-- Results of the replies.
FishingCmd.LOGIN_OK, FishingCmd.LOGIN_BAD_NAME = 0, 1
FishingCmd.ENTER_OK, FishingCmd.ENTER_NO_ROOM, FishingCmd.ENTER_NOT_LOGGED_IN, FishingCmd.ENTER_TOO_FEW_COINS = 0, 1, 2, 3

return FishingCmd
