/*
 * Walks a Lua table alongside a message's descriptor and writes each value through protobuf
 * reflection. PbFillMessage starts an Encoder, whose FillMessage looks up every declared field by
 * name and hands the value to Store, directly or through FillRepeated and FillMap; Store calls
 * FillMessage again for sub-messages. Conversions are strict: a value of the wrong type or range
 * ends the whole walk. The shared FieldPath grows and shrinks with the descent, so a failure can
 * name its place; it travels as an EncodeFailure exception, which PbFillMessage turns into false
 * and a text.
 */
#include "script/pb/PbEncode.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace lumbera::script {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Deeper than the wire parser's own limit: most likely a table that contains itself.
constexpr int kMaxDepth = 100;

struct EncodeFailure {
    std::string reason;
};

// Where in the table the encoder is, for the error line: "items[2].name".
class FieldPath {
public:
    void Push(std::string segment) { segments_.push_back(std::move(segment)); }
    void Pop() { segments_.pop_back(); }
    // Joins the segments with dots, except before one that starts with '[': "items", "[2]", "name"
    // gives "items[2].name". Being noreturn, it lets callers go on without a branch for the failed
    // case.
    [[noreturn]] void Fail(const std::string& what) const {
        std::string path;
        for (const std::string& s : segments_) {
            if (!path.empty() && s.front() != '[') path += '.';
            path += s;
        }
        throw EncodeFailure{"field '" + path + "': " + what};
    }

private:
    std::vector<std::string> segments_;
};

[[noreturn]] void FailKind(lua_State* L, int index, const FieldPath& path, const char* expected) {
    path.Fail(std::string("expected ") + expected + ", got " + luaL_typename(L, index));
}

// Labels a map key for the path: the key itself for numbers and strings, otherwise its type name,
// so the key true shows as "[boolean]".
std::string KeyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER || lua_type(L, index) == LUA_TSTRING) {
        size_t n = 0;
        lua_pushvalue(L, index); // lua_tolstring would turn a number key into a string in place
        const char* s = lua_tolstring(L, -1, &n);
        std::string text(s, n);
        lua_pop(L, 1);
        return text;
    }
    return luaL_typename(L, index);
}

std::string NumberText(double v) {
    char text[32];
    // Whole numbers in full, so an out-of-range one reads as what the script wrote.
    std::snprintf(text, sizeof text, std::trunc(v) == v && std::fabs(v) < 1e21 ? "%.0f" : "%.17g", v);
    return text;
}

// A whole number within T's range from a Lua number, or (when allowStrings) a decimal string for 64-bit values
// that a double cannot hold exactly.
template <typename T> T ToInteger(lua_State* L, int index, const FieldPath& path, bool allowStrings) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        const double v = lua_tonumber(L, index);
        // 2^63 and 2^64 are exact doubles, so the upper bound is exclusive.
        const double lo = static_cast<double>(std::numeric_limits<T>::min());
        // digits leaves out the sign bit, so int32_t gives 2^31 and uint32_t 2^32: 2147483647
        // passes as int32_t, 2147483648 does not.
        const double hiExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
        // NaN is caught here because it compares unequal to itself; infinity equals its own
        // truncation and falls to the range check below.
        if (std::trunc(v) != v) path.Fail("expected a whole number, got " + NumberText(v));
        // Must precede the cast, which is undefined for a double outside T's range.
        if (v < lo || v >= hiExclusive) path.Fail("number " + NumberText(v) + " is out of range");
        return static_cast<T>(v);
    }
    if (allowStrings && lua_type(L, index) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        T value{};
        // from_chars takes no leading space or plus sign, and a minus only for signed T, so "-1"
        // for a uint64 field is refused as no decimal integer.
        const auto [end, ec] = std::from_chars(s, s + n, value);
        if (ec == std::errc::result_out_of_range) path.Fail("'" + std::string(s, n) + "' is out of range");
        // Comparing end with the string's end refuses trailing text such as "12x", of which
        // from_chars would accept the "12".
        if (n == 0 || ec != std::errc() || end != s + n) {
            path.Fail("'" + std::string(s, n) + "' is not a decimal integer");
        }
        return value;
    }
    FailKind(L, index, path, allowStrings ? "number or decimal string" : "number");
}

// Decodes each sequence to its code point: C3 A9 starts with 3, then (3 << 6) | 0x29 gives 0xE9.
// Returns true for an empty string.
bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the last byte of the sequence, so one cut off by the end of the string
        // fails before it is read.
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point that needs each number of extra bytes; a lower one is an overlong
        // form, as C0 80 is for 0. The same test refuses surrogates and anything past 0x10FFFF.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Beyond float range is infinity, as the wire would carry it; the plain cast would be undefined there.
float ToFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Serves one PbFillMessage call. Each method leaves the Lua stack as it found it when it succeeds;
// a failure leaves both stack and path as they are, since the path is read before the throw and
// PbFillMessage resets the stack.
class Encoder {
public:
    explicit Encoder(lua_State* L) : L_(L) {}

    // index must be absolute, because values are pushed while it is in use. Looping over the
    // descriptor instead of the table gives the fields in declared order, and lua_getfield honours
    // an __index metamethod, so inherited values count too.
    void FillMessage(int index, Message& message, int depth) {
        // The outermost message has depth 0, so a table that contains itself through a recursive
        // message type stops at depth 101.
        if (depth > kMaxDepth) path_.Fail("nested deeper than " + std::to_string(kMaxDepth) + " messages");
        luaL_checkstack(L_, 6, "pb.encode");
        const Descriptor* type = message.GetDescriptor();
        const google::protobuf::OneofDescriptor* lastOneof = nullptr;
        const FieldDescriptor* lastOneofField = nullptr;
        for (int i = 0; i < type->field_count(); ++i) {
            const FieldDescriptor* field = type->field(i);
            lua_getfield(L_, index, field->name().c_str());
            if (lua_isnil(L_, -1)) {
                lua_pop(L_, 1);
                continue;
            }
            path_.Push(field->name());
            if (const auto* oneof = field->real_containing_oneof()) {
                // Comparing with the last set oneof is enough, as a descriptor pool accepts a
                // oneof only if its fields stand next to each other.
                if (oneof == lastOneof) {
                    path_.Fail("oneof '" + oneof->name() + "' already has '" + lastOneofField->name() + "' set");
                }
                lastOneof = oneof;
                lastOneofField = field;
            }
            const int value = lua_gettop(L_);
            // Maps are tested first because is_repeated is true for them as well.
            if (field->is_map()) {
                FillMap(value, message, field, depth);
            } else if (field->is_repeated()) {
                FillRepeated(value, message, field, depth);
            } else {
                Store(value, message, field, false, depth);
            }
            path_.Pop();
            lua_pop(L_, 1);
        }
    }

    const FieldPath& Path() const { return path_; }

private:
    void FillRepeated(int index, Message& message, const FieldDescriptor* field, int depth) {
        if (!lua_istable(L_, index)) FailKind(L_, index, path_, "table (array)");
        const auto n = static_cast<int>(lua_objlen(L_, index));
        for (int i = 1; i <= n; ++i) {
            // Raw access, unlike the field lookup: a nil inside the counted length reaches Store
            // and fails there instead of being skipped.
            lua_rawgeti(L_, index, i);
            path_.Push("[" + std::to_string(i) + "]");
            Store(lua_gettop(L_), message, field, true, depth);
            path_.Pop();
            lua_pop(L_, 1);
        }
    }

    void FillMap(int index, Message& message, const FieldDescriptor* field, int depth) {
        if (!lua_istable(L_, index)) FailKind(L_, index, path_, "table (map)");
        const Descriptor* entryType = field->message_type();
        const FieldDescriptor* keyField = entryType->map_key();
        const FieldDescriptor* valueField = entryType->map_value();
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            const int key = lua_gettop(L_) - 1;
            path_.Push("[" + KeyText(L_, key) + "]");
            // Reflection sees a map as a repeated field of entry messages, so key and value are
            // stored like two singular fields of a fresh entry.
            Message* entry = message.GetReflection()->AddMessage(&message, field);
            Store(key, *entry, keyField, false, depth);
            Store(key + 1, *entry, valueField, false, depth);
            path_.Pop();
            lua_pop(L_, 1);
        }
    }

    // Sets (or with `add`, appends) one value of the field from the Lua value at `index`.
    void Store(int index, Message& message, const FieldDescriptor* field, bool add, int depth) {
        const Reflection* r = message.GetReflection();
        switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: {
            const auto v = ToInteger<int32_t>(L_, index, path_, false);
            add ? r->AddInt32(&message, field, v) : r->SetInt32(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_UINT32: {
            const auto v = ToInteger<uint32_t>(L_, index, path_, false);
            add ? r->AddUInt32(&message, field, v) : r->SetUInt32(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_INT64: {
            const auto v = ToInteger<int64_t>(L_, index, path_, true);
            add ? r->AddInt64(&message, field, v) : r->SetInt64(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_UINT64: {
            const auto v = ToInteger<uint64_t>(L_, index, path_, true);
            add ? r->AddUInt64(&message, field, v) : r->SetUInt64(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_DOUBLE: {
            if (lua_type(L_, index) != LUA_TNUMBER) FailKind(L_, index, path_, "number");
            const double v = lua_tonumber(L_, index);
            add ? r->AddDouble(&message, field, v) : r->SetDouble(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_FLOAT: {
            if (lua_type(L_, index) != LUA_TNUMBER) FailKind(L_, index, path_, "number");
            const auto v = ToFloat(lua_tonumber(L_, index));
            add ? r->AddFloat(&message, field, v) : r->SetFloat(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_BOOL: {
            if (lua_type(L_, index) != LUA_TBOOLEAN) FailKind(L_, index, path_, "boolean");
            const bool v = lua_toboolean(L_, index) != 0;
            add ? r->AddBool(&message, field, v) : r->SetBool(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_STRING: {
            // The check also guards FillMap: lua_tolstring would rewrite a number in place, and a
            // changed key would confuse lua_next.
            if (lua_type(L_, index) != LUA_TSTRING) FailKind(L_, index, path_, "string");
            size_t n = 0;
            const char* s = lua_tolstring(L_, index, &n);
            std::string v(s, n);
            // The parser refuses proto3 strings that are not UTF-8; refuse them here rather than send them.
            if (field->type() == FieldDescriptor::TYPE_STRING &&
                field->file()->syntax() == google::protobuf::FileDescriptor::SYNTAX_PROTO3 && !IsUtf8(v)) {
                path_.Fail("string is not valid UTF-8 (use a bytes field for binary data)");
            }
            add ? r->AddString(&message, field, std::move(v)) : r->SetString(&message, field, std::move(v));
            break;
        }
        case FieldDescriptor::CPPTYPE_ENUM: {
            const int v = EnumNumber(index, field);
            add ? r->AddEnumValue(&message, field, v) : r->SetEnumValue(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            if (!lua_istable(L_, index)) FailKind(L_, index, path_, "table (message)");
            // Creating the sub-message before filling it makes an empty table count as a set,
            // empty message.
            Message* sub = add ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
            FillMessage(index, *sub, depth + 1);
            break;
        }
        }
    }

    int EnumNumber(int index, const FieldDescriptor* field) {
        const google::protobuf::EnumDescriptor* type = field->enum_type();
        if (lua_type(L_, index) == LUA_TSTRING) {
            const auto* value = type->FindValueByName(lua_tostring(L_, index));
            if (!value)
                path_.Fail("'" + std::string(lua_tostring(L_, index)) + "' is not a value of " + type->full_name());
            return value->number();
        }
        if (lua_type(L_, index) != LUA_TNUMBER) FailKind(L_, index, path_, "enum name or number");
        const auto number = ToInteger<int32_t>(L_, index, path_, false);
        // A closed enum keeps only its declared values; an open one carries any number.
        if (type->file()->syntax() != google::protobuf::FileDescriptor::SYNTAX_PROTO3 &&
            !type->FindValueByNumber(number)) {
            path_.Fail(std::to_string(number) + " is not a value of " + type->full_name());
        }
        return number;
    }

    lua_State* L_;
    FieldPath path_;
};

} // namespace

bool PbFillMessage(lua_State* L, int index, Message& message, std::string& error) {
    // Makes a relative index absolute: with three values on the stack, -1 becomes 3 + -1 + 1 = 3.
    // The registry index and the upvalue indices below it are no stack positions and stay as they
    // are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (!lua_istable(L, index)) {
        error = std::string("expected a table, got ") + luaL_typename(L, index);
        return false;
    }
    const int top = lua_gettop(L);
    try {
        Encoder(L).FillMessage(index, message, 0);
        return true;
    } catch (const EncodeFailure& failure) {
        error = failure.reason;
        // The throw skipped the pops on the way out, so drop what the walk left above the caller's
        // values; message keeps the fields filled so far.
        lua_settop(L, top);
        return false;
    }
}

} // namespace lumbera::script
