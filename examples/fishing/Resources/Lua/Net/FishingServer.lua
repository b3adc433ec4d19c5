-- Where the demo game server listens; the same as config.json "servers". scripts/run-fishing-example.sh writes
-- the port it started the server on into DATA_DIR/Downloads/StreamingAssets/Lua/Net/FishingServer.lua, which is
-- looked up before this file.
return { ip = "127.0.0.1", port = "9009" }
