// pb from Lua against the same work done in C++ with libprotobuf's dynamic messages: encoding and decoding a
// typical game packet (a dozen fields and a repeated sub-message of ten fish). Counters are messages per second.
#include "script/pb/PbModule.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace lumbera::script {
namespace {

namespace gp = google::protobuf;

// One timed iteration handles this many messages, so on the Lua side the cost of entering through
// lua_pcall is spread over 100 of them. The item counts multiply by it again to get back to single
// messages.
constexpr int kMessagesPerRun = 100;
// Used by the C++ side only. The Lua script and its fish loop have their own literal 10, so both
// must change together or the two sides encode different packets.
constexpr int kFish = 10;

// A FileDescriptorProto in protobuf text format, parsed by both sides so that they share one
// schema. The order of the fields matters: CppSide addresses them by position, so field number n
// sits at index n - 1, for example gold, number 5, at p[4]. Append new fields at the end, or
// renumber the indexes in Fill and ReadAll.
constexpr const char* kSchema = R"(
name: "bench.proto" package: "bench" syntax: "proto3"
enum_type { name: "Room" value { name: "ROOM_NONE" number: 0 } value { name: "DEEP_SEA" number: 3 } }
message_type { name: "Fish"
  field { name: "id" number: 1 label: LABEL_OPTIONAL type: TYPE_UINT32 }
  field { name: "kind" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
  field { name: "x" number: 3 label: LABEL_OPTIONAL type: TYPE_FLOAT }
  field { name: "y" number: 4 label: LABEL_OPTIONAL type: TYPE_FLOAT }
  field { name: "angle" number: 5 label: LABEL_OPTIONAL type: TYPE_FLOAT }
  field { name: "hp" number: 6 label: LABEL_OPTIONAL type: TYPE_INT32 } }
message_type { name: "Packet"
  field { name: "seq" number: 1 label: LABEL_OPTIONAL type: TYPE_UINT32 }
  field { name: "player_id" number: 2 label: LABEL_OPTIONAL type: TYPE_INT64 }
  field { name: "nick" number: 3 label: LABEL_OPTIONAL type: TYPE_STRING }
  field { name: "seat" number: 4 label: LABEL_OPTIONAL type: TYPE_INT32 }
  field { name: "gold" number: 5 label: LABEL_OPTIONAL type: TYPE_UINT64 }
  field { name: "bet" number: 6 label: LABEL_OPTIONAL type: TYPE_INT32 }
  field { name: "auto_fire" number: 7 label: LABEL_OPTIONAL type: TYPE_BOOL }
  field { name: "cannon_angle" number: 8 label: LABEL_OPTIONAL type: TYPE_FLOAT }
  field { name: "server_time" number: 9 label: LABEL_OPTIONAL type: TYPE_DOUBLE }
  field { name: "room" number: 10 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".bench.Room" }
  field { name: "token" number: 11 label: LABEL_OPTIONAL type: TYPE_BYTES }
  field { name: "fish" number: 12 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".bench.Fish" } }
)";

// The chunk receives the pb module as its argument. It builds the packet table once and encodes it
// once into wire, so encode_run times only encoding and decode_run only decoding. The values must
// match those in Fill; room is given by name here and as the number 3 there.
constexpr const char* kLuaSide = R"(
local pb = ...
local fish = {}
for i = 1, 10 do fish[i] = {id = 1000 + i, kind = i % 7, x = i * 12.5, y = 300 - i, angle = 0.25 * i, hp = 40} end
local packet = {seq = 12345, player_id = 900000123, nick = "captain", seat = 2, gold = 123456789, bet = 50,
  auto_fire = true, cannon_angle = 1.25, server_time = 1766498400.5, room = "DEEP_SEA", token = "\1\2\3\4\5\6\7\8",
  fish = fish}
local encode, decode = pb.encode, pb.decode
wire = encode("bench.Packet", packet)
function encode_run(n) for _ = 1, n do encode("bench.Packet", packet) end end
function decode_run(n) local sum = 0 for _ = 1, n do sum = sum + #decode("bench.Packet", wire).fish end return sum end
)";

// Wraps the one file in a serialized FileDescriptorSet, the binary form handed to pb.load.
std::string SchemaSet() {
    gp::FileDescriptorSet set;
    if (!gp::TextFormat::ParseFromString(kSchema, set.add_file())) std::abort();
    return set.SerializeAsString();
}

struct LuaSide {
    // L already exists here, since member initializers run before the constructor body. The stack
    // holds the module from the first call until the script takes it, and is empty at the end.
    LuaSide() {
        luaL_openlibs(L);
        lua_pushcfunction(L, OpenPbModule);
        lua_call(L, 0, 1);
        lua_getfield(L, -1, "load");
        const std::string set = SchemaSet();
        lua_pushlstring(L, set.data(), set.size());
        lua_call(L, 1, 1);
        if (!lua_toboolean(L, -1)) std::abort();
        lua_pop(L, 1);
        if (luaL_loadstring(L, kLuaSide) != 0) std::abort();
        // The stack is module, chunk at this point; swapping them puts the function below its one
        // argument, as lua_pcall needs.
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 0, 0) != 0) std::abort();
    }
    ~LuaSide() { lua_close(L); }
    // The destructor closes L, so a copy would close the same state twice.
    LuaSide(const LuaSide&) = delete;
    LuaSide& operator=(const LuaSide&) = delete;

    void Run(const char* function) {
        lua_getglobal(L, function);
        lua_pushnumber(L, kMessagesPerRun);
        // Asking for zero results drops the sum that decode_run returns, so the stack does not
        // grow from run to run.
        if (lua_pcall(L, 1, 0, 0) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    lua_State* L = luaL_newstate();
};

// Fields looked up once, as generated or hand-tuned code would have them.
struct CppSide {
    CppSide() {
        gp::FileDescriptorProto file;
        if (!gp::TextFormat::ParseFromString(kSchema, &file) || !pool.BuildFile(file)) std::abort();
        const gp::Descriptor* packet = pool.FindMessageTypeByName("bench.Packet");
        const gp::Descriptor* fish = pool.FindMessageTypeByName("bench.Fish");
        // The arrays hold exactly 12 and 6 pointers and the loops have no bounds check, so a field
        // added to the schema needs a larger array.
        for (int i = 0; i < packet->field_count(); ++i) p[i] = packet->field(i);
        for (int i = 0; i < fish->field_count(); ++i) f[i] = fish->field(i);
        message.reset(factory.GetPrototype(packet)->New());
    }

    // Expects an empty message: AddMessage appends, so filling twice without Clear would leave 20
    // fish.
    void Fill(gp::Message& m) const {
        const gp::Reflection* r = m.GetReflection();
        r->SetUInt32(&m, p[0], 12345);
        r->SetInt64(&m, p[1], 900000123);
        r->SetString(&m, p[2], "captain");
        r->SetInt32(&m, p[3], 2);
        r->SetUInt64(&m, p[4], 123456789);
        r->SetInt32(&m, p[5], 50);
        r->SetBool(&m, p[6], true);
        r->SetFloat(&m, p[7], 1.25f);
        r->SetDouble(&m, p[8], 1766498400.5);
        r->SetEnumValue(&m, p[9], 3);
        // The escape \10 is octal in C++ and gives byte 8, the same byte as the decimal \8 in the
        // Lua string. The explicit length makes the token 8 bytes.
        r->SetString(&m, p[10], std::string("\1\2\3\4\5\6\7\10", 8));
        for (int i = 1; i <= kFish; ++i) {
            gp::Message* fish = r->AddMessage(&m, p[11]);
            const gp::Reflection* fr = fish->GetReflection();
            fr->SetUInt32(fish, f[0], 1000 + i);
            // The seventh fish gets kind 0, a proto3 default that is not written to the wire.
            fr->SetInt32(fish, f[1], i % 7);
            fr->SetFloat(fish, f[2], i * 12.5f);
            fr->SetFloat(fish, f[3], 300.0f - i);
            fr->SetFloat(fish, f[4], 0.25f * i);
            fr->SetInt32(fish, f[5], 40);
        }
    }

    // Reads every field, as building the Lua table does.
    double ReadAll(const gp::Message& m) const {
        const gp::Reflection* r = m.GetReflection();
        double sum = r->GetUInt32(m, p[0]) + static_cast<double>(r->GetInt64(m, p[1])) +
                     static_cast<double>(r->GetString(m, p[2]).size()) + r->GetInt32(m, p[3]) +
                     static_cast<double>(r->GetUInt64(m, p[4])) + r->GetInt32(m, p[5]) + r->GetBool(m, p[6]) +
                     r->GetFloat(m, p[7]) + r->GetDouble(m, p[8]) + r->GetEnumValue(m, p[9]) +
                     static_cast<double>(r->GetString(m, p[10]).size());
        for (int k = 0; k < r->FieldSize(m, p[11]); ++k) {
            const gp::Message& fish = r->GetRepeatedMessage(m, p[11], k);
            const gp::Reflection* fr = fish.GetReflection();
            sum += fr->GetUInt32(fish, f[0]) + fr->GetInt32(fish, f[1]) + fr->GetFloat(fish, f[2]) +
                   fr->GetFloat(fish, f[3]) + fr->GetFloat(fish, f[4]) + fr->GetInt32(fish, f[5]);
        }
        return sum;
    }

    // Declaration order matters: members are destroyed in reverse, so the message goes before the
    // factory that made its type, and the factory before the pool that owns the descriptors.
    gp::DescriptorPool pool;
    gp::DynamicMessageFactory factory{&pool};
    const gp::FieldDescriptor* p[12] = {};
    const gp::FieldDescriptor* f[6] = {};
    std::unique_ptr<gp::Message> message;
};

void BM_LuaEncode(benchmark::State& state) {
    LuaSide lua;
    for (auto _ : state) lua.Run("encode_run");
    // With 50 iterations this reports 5,000 messages, from which the library derives messages per
    // second.
    state.SetItemsProcessed(state.iterations() * kMessagesPerRun);
}

void BM_LuaDecode(benchmark::State& state) {
    LuaSide lua;
    for (auto _ : state) lua.Run("decode_run");
    state.SetItemsProcessed(state.iterations() * kMessagesPerRun);
}

// Fills a fresh message and serializes it: what pb.encode does after reading the Lua table.
void BM_CppEncode(benchmark::State& state) {
    CppSide cpp;
    std::string bytes;
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerRun; ++i) {
            // The same message is reused, so it must be emptied before Fill appends its fish.
            cpp.message->Clear();
            cpp.Fill(*cpp.message);
            bytes.clear();
            cpp.message->SerializeToString(&bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerRun);
}

// Parses and reads every field back: what pb.decode does before building the Lua table.
void BM_CppDecode(benchmark::State& state) {
    CppSide cpp;
    cpp.Fill(*cpp.message);
    const std::string bytes = cpp.message->SerializeAsString();
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerRun; ++i) {
            // ParseFromString clears the message first, so the fish do not pile up between rounds.
            if (!cpp.message->ParseFromString(bytes)) std::abort();
            // The sum gives the reads a result that the optimizer has to keep.
            benchmark::DoNotOptimize(cpp.ReadAll(*cpp.message));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessagesPerRun);
}

// Benchmarks run in the order of registration, which prints each Lua result directly above its C++
// counterpart.
BENCHMARK(BM_LuaEncode);
BENCHMARK(BM_CppEncode);
BENCHMARK(BM_LuaDecode);
BENCHMARK(BM_CppDecode);

} // namespace
} // namespace lumbera::script

BENCHMARK_MAIN();
