-- Command ids of `lumbera serve --game` (main * 10000 + sub). Payload numbers are little-endian.
local GameCmd = {
    LOGIN = 10001,        -- -> the user name (1 to 32 bytes)
    LOGIN_REPLY = 10002,  -- <- int32 result (LOGIN_OK or LOGIN_BAD_NAME), int32 session id
    LOGIN_OK = 0,
    LOGIN_BAD_NAME = 1,
    HEARTBEAT = 30005,    -- -> anything; <- the same id, int64 milliseconds the server has been up
    ECHO = 90001,         -- -> anything; <- the same message
    BROADCAST = 90010,    -- <- to logged-in clients every few seconds: uint32 round, then "broadcast N"
    DROP_ALL = 99001,     -- -> drop every connection (int32 close code: close with it instead)
    REFUSE = 99002,       -- -> refuse new connections (int32 milliseconds; none: until ACCEPT_AGAIN)
    ACCEPT_AGAIN = 99003, -- -> accept new connections again
    FLOOD = 99004,        -- -> int32 count, int32 size; <- count FLOOD_PACKET messages of size zero bytes
    FLOOD_PACKET = 90002,
}

-- Little-endian readers over a payload string; `at` is the 1-based first byte.
function GameCmd.Uint32(bytes, at)
    local a, b, c, d = bytes:byte(at, at + 3)
    return a + b * 0x100 + c * 0x10000 + d * 0x1000000
end

function GameCmd.Int32(bytes, at)
    local v = GameCmd.Uint32(bytes, at)
    return v >= 0x80000000 and v - 0x100000000 or v
end

-- Exact while below 2^53, which covers a server's uptime in milliseconds.
function GameCmd.Uint64(bytes, at) return GameCmd.Uint32(bytes, at) + GameCmd.Uint32(bytes, at + 4) * 0x100000000 end

return GameCmd
