#include "backends/HostRules.h"
#include "base/FileRead.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <system_error>

namespace lumbera {
namespace {

using nlohmann::json;

// A shape problem found while reading the rules; turned into the loader's one-line error.
struct RulesError {
    std::string what;
};

std::string WithoutLineBreaks(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

HostValue ParseReturn(const std::string& where, const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) {
        const bool fits = value.is_number_unsigned()
                              ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                              : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                    value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) throw RulesError{where + ": " + value.dump() + " is not a 32-bit integer"};
        return static_cast<int32_t>(value.get<int64_t>());
    }
    throw RulesError{where + ": must be a text, an integer or a boolean, not " + std::string(value.type_name())};
}

std::string MessageField(const std::string& where, const json& message, const char* key, bool required) {
    const auto it = message.find(key);
    if (it == message.end()) {
        if (required) throw RulesError{where + ": has no \"" + key + "\""};
        return {};
    }
    if (!it->is_string()) throw RulesError{where + "/" + key + ": must be a text, not " + it->type_name()};
    return it->get<std::string>();
}

int64_t ParseFrames(const std::string& where, const json& value) {
    const bool whole = value.is_number_unsigned() || (value.is_number_integer() && value.get<int64_t>() >= 0);
    if (!whole) throw RulesError{where + ": must be a whole number of frames, 0 or more, not " + value.dump()};
    if (value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
        throw RulesError{where + ": " + value.dump() + " frames is more than 2147483647"};
    return value.get<int64_t>();
}

double ParseSeconds(const std::string& where, const json& value) {
    if (!value.is_number() || !(value.get<double>() >= 0))
        throw RulesError{where + ": must be a number of seconds, 0 or more, not " + value.dump()};
    return value.get<double>();
}

HostRuleMessage ParseMessage(const std::string& where, const json& message) {
    if (!message.is_object()) throw RulesError{where + ": must be an object, not " + message.type_name()};
    HostRuleMessage parsed;
    for (const auto& [key, value] : message.items()) {
        if (key == "afterFrames")
            parsed.delay.frames = ParseFrames(where + "/afterFrames", value);
        else if (key == "afterSeconds")
            parsed.delay.seconds = ParseSeconds(where + "/afterSeconds", value);
        else if (key != "object" && key != "method" && key != "text")
            throw RulesError{where + ": unknown key \"" + key + "\""};
    }
    if (message.contains("afterFrames") && message.contains("afterSeconds"))
        throw RulesError{where + ": gives both \"afterFrames\" and \"afterSeconds\"; a message waits one way"};
    parsed.message = {MessageField(where, message, "object", true), MessageField(where, message, "method", true),
                      MessageField(where, message, "text", false)};
    return parsed;
}

HostReply ParseReply(const std::string& method, const json& rule) {
    const std::string where = HostRulePath(method);
    if (!rule.is_object()) throw RulesError{where + ": must be an object, not " + rule.type_name()};
    HostReply reply;
    for (const auto& [key, value] : rule.items()) {
        if (key == "return") {
            reply.returnValue = ParseReturn(where + "/return", value);
        } else if (key == "messages") {
            if (!value.is_array())
                throw RulesError{where + "/messages: must be an array, not " + std::string(value.type_name())};
            for (size_t i = 0; i < value.size(); ++i)
                reply.messages.push_back(ParseMessage(where + "/messages/" + std::to_string(i), value[i]));
        } else {
            throw RulesError{where + ": unknown key \"" + key + "\""};
        }
    }
    return reply;
}

} // namespace

std::string HostRulePath(std::string_view method) {
    std::string path = "/";
    for (char c : method) {
        if (c == '~')
            path += "~0";
        else if (c == '/')
            path += "~1";
        else
            path += c;
    }
    return path;
}

std::string HostRulesErrorPrefix(std::string_view source) {
    return "Failed to load host rules '" + std::string(source) + "': ";
}

const HostReply* HostRules::Find(std::string_view method) const {
    const auto it = replies_.find(method);
    return it == replies_.end() ? nullptr : &it->second;
}

std::string HostRules::LoadFile(const std::filesystem::path& path) {
    replies_.clear();
    const std::string source = path.string();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return HostRulesErrorPrefix(source) + "no such file";
    if (!std::filesystem::is_regular_file(path, ec)) return HostRulesErrorPrefix(source) + "not a regular file";
    std::string whyNot;
    auto text = ReadWholeFile(path, &whyNot);
    if (!text) return HostRulesErrorPrefix(source) + "cannot read: " + whyNot;
    return LoadJson(*text, source);
}

std::string HostRules::LoadJson(std::string_view text, std::string_view source) {
    replies_.clear();
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) { // a syntax error, or a number too large to hold
        std::string what = e.what();
        if (const auto pos = what.find("] "); pos != std::string::npos) what.erase(0, pos + 2);
        return HostRulesErrorPrefix(source) + "not valid JSON (" + WithoutLineBreaks(what) + ")";
    }
    if (!root.is_object()) return HostRulesErrorPrefix(source) + "the top level must be an object of method rules";
    std::map<std::string, HostReply, std::less<>> parsed;
    try {
        for (const auto& [method, rule] : root.items()) parsed[method] = ParseReply(method, rule);
    } catch (const RulesError& e) {
        return HostRulesErrorPrefix(source) + WithoutLineBreaks(e.what);
    } catch (const std::exception& e) {
        return HostRulesErrorPrefix(source) + WithoutLineBreaks(e.what());
    }
    replies_ = std::move(parsed);
    return {};
}

} // namespace lumbera
