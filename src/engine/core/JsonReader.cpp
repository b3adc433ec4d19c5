/*
 * Parses JSON text and reads typed values from it, reporting bad content as JsonError. Stepping
 * into a value with [] does not fail on a missing key or index: it yields null together with the
 * path asked for, and the typed read that follows throws with that path. The Or methods return
 * their fallback for an absent or null key, but a value of the wrong type still throws.
 */
#include "engine/core/JsonReader.h"

#include <cmath>
#include <limits>

namespace lumbera {

namespace {
const nlohmann::json& NullJson() {
    // One static null serves every failed lookup, so the reference returned stays valid after the
    // call.
    static const nlohmann::json null;
    return null;
}

// JSON pointer escaping of one path segment.
std::string Escape(std::string_view key) {
    std::string out;
    for (char c : key) {
        // "~" needs its own escape because it starts the other one: the key "a/b~c" becomes
        // "a~1b~0c".
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}
} // namespace

nlohmann::json ParseJson(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t line = 1, column = 1;
        size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonError("invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column));
    } catch (const nlohmann::json::out_of_range&) {
        throw JsonError("invalid JSON: a number is out of range");
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(std::string("invalid JSON: ") + e.what());
    }
}

void JsonAt::Fail(std::string_view why) const { throw JsonError(Where() + ": " + std::string(why)); }

bool JsonAt::Has(std::string_view key) const {
    // A key set to null counts as absent.
    return value_.is_object() && value_.find(key) != value_.end() && !value_.find(key)->is_null();
}

JsonAt JsonAt::operator[](std::string_view key) const {
    std::string path = path_ + "/" + Escape(key);
    if (!value_.is_object()) return {NullJson(), std::move(path)};
    auto it = value_.find(key);
    return {it == value_.end() ? NullJson() : *it, std::move(path)};
}

JsonAt JsonAt::operator[](size_t index) const {
    std::string path = path_ + "/" + std::to_string(index);
    if (!value_.is_array() || index >= value_.size()) return {NullJson(), std::move(path)};
    return {value_[index], std::move(path)};
}

void JsonAt::ExpectObject() const {
    if (!value_.is_object()) Fail("expected an object");
}

void JsonAt::ExpectArray() const {
    if (!value_.is_array()) Fail("expected an array");
}

std::string JsonAt::String() const {
    if (!value_.is_string()) Fail("expected a string");
    return value_.get<std::string>();
}

bool JsonAt::Bool() const {
    if (!value_.is_boolean()) Fail("expected true or false");
    return value_.get<bool>();
}

int64_t JsonAt::Integer() const {
    // The parser stores non-negative integers as unsigned, so they are handled first;
    // 9223372036854775808 is one above INT64_MAX and is refused here rather than wrapping to a
    // negative number.
    if (value_.is_number_unsigned()) {
        if (value_.get<uint64_t>() > uint64_t(INT64_MAX)) Fail("integer out of range");
        return int64_t(value_.get<uint64_t>());
    }
    // A number written with a fraction or exponent is refused too, even 2.0.
    if (!value_.is_number_integer()) Fail("expected an integer");
    return value_.get<int64_t>();
}

double JsonAt::Number() const {
    if (!value_.is_number()) Fail("expected a number");
    return value_.get<double>();
}

std::vector<float> JsonAt::Floats(size_t count) const {
    if (!value_.is_array() || value_.size() != count)
        Fail("expected an array of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) {
        JsonAt item = (*this)[i];
        double d = item.Number();
        // Checked before the cast, as converting a double outside float's range is undefined.
        // Failing through item puts the element's index in the message's path.
        if (std::fabs(d) > double(std::numeric_limits<float>::max())) item.Fail("number out of range");
        out.push_back(float(d));
    }
    return out;
}

std::string JsonAt::StringOr(std::string_view key, std::string fallback) const {
    return Has(key) ? (*this)[key].String() : std::move(fallback);
}

bool JsonAt::BoolOr(std::string_view key, bool fallback) const { return Has(key) ? (*this)[key].Bool() : fallback; }

int64_t JsonAt::IntegerOr(std::string_view key, int64_t fallback) const {
    return Has(key) ? (*this)[key].Integer() : fallback;
}

} // namespace lumbera
