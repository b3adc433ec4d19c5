/*
 * Turns a protobuf message into a Lua table keyed by field name, using reflection so that no code
 * for a particular message type is needed. PbPushMessage walks the fields, PushField shapes each
 * as a map, a list or a single value, and PushValue converts one value, going back to
 * PbPushMessage for a nested message. Each push function leaves exactly one value on the stack,
 * which the caller's next set call takes off.
 */
#include "script/pb/PbDecode.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <cstdint>
#include <string>

namespace lumbera::script {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

constexpr int64_t kExactLimit = int64_t{1} << 53; // the whole numbers a double holds exactly

void PushInt64(lua_State* L, int64_t v) {
    // Past the limit a double would round: 9007199254740993 would become 9007199254740992, so it
    // is pushed as a string of digits instead. Scripts must expect either type from a 64-bit
    // field.
    if (v >= -kExactLimit && v <= kExactLimit) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
    } else {
        lua_pushstring(L, std::to_string(v).c_str());
    }
}

void PushUInt64(lua_State* L, uint64_t v) {
    if (v <= static_cast<uint64_t>(kExactLimit)) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
    } else {
        lua_pushstring(L, std::to_string(v).c_str());
    }
}

void PushEnum(lua_State* L, const FieldDescriptor* field, int number) {
    // An open enum can hold a number that its definition does not name; the script then gets the
    // number itself.
    if (const auto* value = field->enum_type()->FindValueByNumber(number)) {
        lua_pushlstring(L, value->name().data(), value->name().size());
    } else {
        lua_pushnumber(L, number);
    }
}

// The length is passed because bytes fields come this way too and may contain zero bytes.
void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// Pushes the singular value of the field, or with index >= 0 that element of the repeated field.
void PushValue(lua_State* L, const Message& m, const FieldDescriptor* f, int index) {
    const Reflection* r = m.GetReflection();
    const bool rep = index >= 0;
    switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        lua_pushnumber(L, rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f));
        break;
    case FieldDescriptor::CPPTYPE_UINT32:
        lua_pushnumber(L, rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f));
        break;
    case FieldDescriptor::CPPTYPE_INT64:
        PushInt64(L, rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
        break;
    case FieldDescriptor::CPPTYPE_UINT64:
        PushUInt64(L, rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
        break;
    case FieldDescriptor::CPPTYPE_DOUBLE:
        lua_pushnumber(L, rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f));
        break;
    case FieldDescriptor::CPPTYPE_FLOAT:
        lua_pushnumber(L, rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f));
        break;
    case FieldDescriptor::CPPTYPE_BOOL:
        lua_pushboolean(L, rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f));
        break;
    case FieldDescriptor::CPPTYPE_STRING: {
        // Reflection may return a reference to this buffer instead of the message's own string, so
        // it has to live until Lua has copied the text.
        std::string scratch;
        PushString(L,
                   rep ? r->GetRepeatedStringReference(m, f, index, &scratch) : r->GetStringReference(m, f, &scratch));
        break;
    }
    case FieldDescriptor::CPPTYPE_ENUM:
        PushEnum(L, f, rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f));
        break;
    case FieldDescriptor::CPPTYPE_MESSAGE:
        PbPushMessage(L, rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f));
        break;
    }
}

void PushField(lua_State* L, const Message& m, const FieldDescriptor* f) {
    const Reflection* r = m.GetReflection();
    // FieldSize may be asked of repeated fields only.
    const int n = f->is_repeated() ? r->FieldSize(m, f) : 0;
    // Tested before is_repeated, because a map is also a repeated field, made of entry messages.
    if (f->is_map()) {
        lua_createtable(L, 0, n);
        const FieldDescriptor* key = f->message_type()->map_key();
        const FieldDescriptor* value = f->message_type()->map_value();
        for (int i = 0; i < n; ++i) {
            const Message& entry = r->GetRepeatedMessage(m, f, i);
            // Key and value are single fields of the entry, hence index -1.
            PushValue(L, entry, key, -1);
            PushValue(L, entry, value, -1);
            lua_rawset(L, -3);
        }
    } else if (f->is_repeated()) {
        lua_createtable(L, n, 0);
        for (int i = 0; i < n; ++i) {
            PushValue(L, m, f, i);
            // Element 0 of the field becomes index 1 of the Lua list.
            lua_rawseti(L, -2, i + 1);
        }
    } else {
        PushValue(L, m, f, -1);
    }
}

} // namespace

void PbPushMessage(lua_State* L, const Message& message) {
    // One level holds up to four slots at once: its table, a map's table, a key and a value. Each
    // nested message reserves its own, so deep nesting grows the stack or raises a Lua error.
    luaL_checkstack(L, 6, "pb.decode");
    const google::protobuf::Descriptor* type = message.GetDescriptor();
    const Reflection* r = message.GetReflection();
    lua_createtable(L, 0, type->field_count());
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* f = type->field(i);
        // Fields that track presence read as absent when unset, except plain scalars, which read as their default.
        const bool presenceOnly = f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE || f->real_containing_oneof();
        // A proto3 optional scalar is not in a real oneof, so an unset optional int32 still
        // appears as 0. An unset oneof member is left out, and an empty list gives an empty table.
        if (!f->is_repeated() && presenceOnly && !r->HasField(message, f)) continue;
        PushField(L, message, f);
        lua_setfield(L, -2, f->name().c_str());
    }
}

} // namespace lumbera::script
