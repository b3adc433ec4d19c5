#include "app/ConfigLoader.h"
#include "app/NumberFlags.h"
#include "base/FileRead.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace lumbera {

namespace {

bool ReadText(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_string()) {
        error = std::string("'") + key + "' must be a text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

} // namespace

std::optional<AppConfig> ConfigLoader::Load(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return AppConfig{};
    std::string whyNot;
    auto text = ReadWholeFile(path, &whyNot);
    if (!text) {
        error = "Failed to read config '" + path + "': " + whyNot;
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

std::optional<AppConfig> ConfigLoader::Parse(const std::string& text, const std::string& path, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "Failed to read config '" + path + "': not a JSON object";
        return std::nullopt;
    }
    AppConfig config;
    std::string why;
    bool ok = ReadText(j, "appVersion", config.appVersion, why) && ReadText(j, "hostRules", config.hostRulesFile, why);
    if (ok) {
        if (auto crash = j.find("crashReport"); crash != j.end()) {
            if (!crash->is_object()) {
                why = "'crashReport' must be an object";
                ok = false;
            } else {
                ok = ReadText(*crash, "appId", config.crashReportAppId, why) &&
                     ReadText(*crash, "appKey", config.crashReportAppKey, why);
            }
        }
    }
    std::string safeArea;
    ok = ok && ReadText(j, "safeArea", safeArea, why);
    if (ok && j.contains("safeArea")) {
        std::string whyNot;
        config.safeArea = ReadPixelRect(safeArea, whyNot);
        if (!config.safeArea) {
            why = "'safeArea': " + whyNot;
            ok = false;
        }
    }
    if (!ok) {
        error = "Failed to read config '" + path + "': " + why;
        return std::nullopt;
    }
    return config;
}

} // namespace lumbera
