#pragma once

#include "ScriptFixture.h"

#include "support/RunProcess.h"

#include <fstream>
#include <sstream>
#include <string>

namespace lumbera::script::test {

// A state with `pb` required and the types of tests/script/pb/game.proto (and its import) loaded from the
// descriptor set protoc writes for it. Also runs protoc as the reference encoder and decoder.
class PbFixture : public ScriptFixture {
protected:
    static constexpr const char* kProtoc = "/usr/bin/protoc";

    PbFixture() {
        NewState();
        const auto result =
            lumbera::test::RunProcess(kProtoc, {"--descriptor_set_out=" + SetPath(), "--include_imports", "-I",
                                                ProtoDir(), ProtoDir() + "/game.proto"});
        EXPECT_EQ(result.status, 0) << result.err;
        state->RunString("pb = require 'pb'; assert(pb.loadfile('" + SetPath() + "'))", "=fixture");
        state->RunString(kHelpers, "=helpers");
    }

    static std::string ProtoDir() { return (lumbera::test::SourceDir() / "tests/script/pb").string(); }
    std::string SetPath() const { return Dir("game.pb"); }

    // protoc --encode of text-format input, or --decode of wire bytes; stdin comes from a file.
    std::string Protoc(const std::string& mode, const std::string& type, const std::string& input) {
        Write("protoc-in", input);
        const auto result =
            lumbera::test::RunProcess("/bin/sh", {"-c", std::string(kProtoc) + " --" + mode + "=" + type + " -I '" +
                                                            ProtoDir() + "' game.proto < '" + Dir("protoc-in") + "'"});
        EXPECT_EQ(result.status, 0) << mode << " " << type << ": " << result.err;
        return result.out;
    }
    std::string ProtocEncode(const std::string& type, const std::string& text) { return Protoc("encode", type, text); }
    std::string ProtocDecode(const std::string& type, const std::string& bytes) {
        return Protoc("decode", type, bytes);
    }

    void SetBytes(const char* name, const std::string& bytes) {
        lua_pushlstring(state->L(), bytes.data(), bytes.size());
        lua_setglobal(state->L(), name);
    }
    std::string Bytes(const char* name) {
        lua_getglobal(state->L(), name);
        size_t n = 0;
        const char* s = lua_tolstring(state->L(), -1, &n);
        std::string bytes = s ? std::string(s, n) : std::string("<not a string>");
        lua_pop(state->L(), 1);
        return bytes;
    }

    // subset(want, got): nil when every value in `want` is in `got` at the same place, else the first mismatch.
    static constexpr const char* kHelpers = R"(
function subset(want, got, path)
  path = path or "msg"
  if type(want) ~= "table" then
    if want ~= got then return path .. ": want " .. tostring(want) .. ", got " .. tostring(got) end
    return nil
  end
  if type(got) ~= "table" then return path .. ": want a table, got " .. tostring(got) end
  for k, v in pairs(want) do
    local err = subset(v, got[k], path .. "." .. tostring(k))
    if err then return err end
  end
end
)";
};

} // namespace lumbera::script::test
