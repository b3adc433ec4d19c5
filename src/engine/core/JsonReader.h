#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumbera {

// A content-file problem at one place of a JSON document; what() is "<json path>: <why>".
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses text; throws JsonError ("invalid JSON at line 3, column 7") when it is not JSON.
nlohmann::json ParseJson(std::string_view text);

// A value of a parsed document and its JSON pointer path, so every complaint says where it is.
class JsonAt {
public:
    JsonAt(const nlohmann::json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const nlohmann::json& Value() const { return value_; }
    const std::string& Path() const { return path_; }
    // "/" for the document itself.
    std::string Where() const { return path_.empty() ? "/" : path_; }
    [[noreturn]] void Fail(std::string_view why) const;

    // The member of an object (absent: a null value, so optional members read naturally).
    bool Has(std::string_view key) const;
    JsonAt operator[](std::string_view key) const;
    JsonAt operator[](size_t index) const;
    size_t Size() const { return value_.size(); }

    // Checked reads: each fails with "expected ..." when the value is of another type.
    void ExpectObject() const;
    void ExpectArray() const;
    std::string String() const;
    bool Bool() const;
    int64_t Integer() const;
    double Number() const;
    // An array of exactly count numbers ("expected an array of 4 numbers").
    std::vector<float> Floats(size_t count) const;
    // Optional members: the default when absent (null).
    std::string StringOr(std::string_view key, std::string fallback) const;
    bool BoolOr(std::string_view key, bool fallback) const;
    int64_t IntegerOr(std::string_view key, int64_t fallback) const;

private:
    const nlohmann::json& value_;
    std::string path_;
};

} // namespace lumbera
