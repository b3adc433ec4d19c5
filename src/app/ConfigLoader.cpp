/*
 * Turns the text of a JSON settings file into an AppConfig, or into one error text naming the file
 * and the first setting that is wrong. Load reads the file and passes its text to Parse, which
 * starts from a default AppConfig and lets one reader after another overwrite parts of it. The
 * readers share a convention: an absent key returns true and leaves the default, a bad value
 * returns false with the reason set. Parse chains them with &&, so nothing is read after the first
 * failure. Keys that no reader looks up are ignored.
 */
#include "app/ConfigLoader.h"
#include "app/NumberFlags.h"
#include "base/FileRead.h"
#include "base/UpdateList.h"
#include "base/UpdateSignature.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace lumbera {

namespace {

// An absent key counts as success and leaves out untouched, so the caller's default stands. A key
// holding null is present and not a string, so it is refused.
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

// A host: a non-empty text without blanks or control characters (it goes into a URL).
bool ReadServerHost(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    // The copy starts with the current value, so a default kept for an absent key passes the same
    // check, and out changes only once the check has passed.
    std::string host = out;
    if (!ReadText(j, key, host, error)) return false;
    const bool clean = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && c != '/' && c != 0x7f;
    });
    if (!clean) {
        error = std::string("'servers.") + key + "': '" + host + "' is not a host name or address";
        return false;
    }
    out = host;
    return true;
}

// A port: a whole number 1 to 65535, given as a text or a number; kept as decimal text.
bool ReadServerPort(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    std::string text;
    // Both spellings end up as text for one shared check: 8080 and "8080" are treated alike, while
    // -1 becomes "-1" and fails on the minus sign. A fraction such as 80.0 is not an integer in
    // JSON terms and is refused here.
    if (it->is_number_integer())
        text = std::to_string(it->get<int64_t>());
    else if (it->is_string())
        text = it->get<std::string>();
    else {
        error = std::string("'servers.") + key + "' must be a text or a whole number";
        return false;
    }
    const bool digits = !text.empty() && text.size() <= 5 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most five digits reach stoi, so it can neither overflow nor throw. Text that is not all
    // digits becomes 0, which the range test below refuses together with a real 0.
    const int port = digits ? std::stoi(text) : 0;
    if (port < 1 || port > 65535) {
        error = std::string("'servers.") + key + "': '" + text + "' is not a port from 1 to 65535";
        return false;
    }
    // Written back from the number, which drops leading zeros: "00080" is kept as "80".
    out = std::to_string(port);
    return true;
}

// Each of the eight entries may be left out on its own. Entries read before a bad one stay changed
// in servers, which does no harm because Parse drops the whole config on failure.
bool ReadServers(const nlohmann::json& j, IPConfig& servers, std::string& error) {
    auto it = j.find("servers");
    if (it == j.end()) return true;
    if (!it->is_object()) {
        error = "'servers' must be an object";
        return false;
    }
    const nlohmann::json& s = *it;
    return ReadServerHost(s, "loginIP", servers.loginIP, error) &&
           ReadServerPort(s, "loginPort", servers.loginPort, error) &&
           ReadServerHost(s, "bankIP", servers.bankIP, error) &&
           ReadServerPort(s, "bankPort", servers.bankPort, error) &&
           ReadServerHost(s, "hornIP", servers.hornIP, error) &&
           ReadServerPort(s, "hornPort", servers.hornPort, error) &&
           ReadServerHost(s, "taskIP", servers.taskIP, error) && ReadServerPort(s, "taskPort", servers.taskPort, error);
}

// 2 to the power 30, that is 1073741824 bytes or 1 GiB; the limit itself is still allowed.
constexpr uint64_t kMaxMessageBytesLimit = uint64_t(1) << 30;
constexpr double kMaxHandshakeSeconds = 600;

bool ReadWebSocket(const nlohmann::json& j, WebSocketSettings& out, std::string& error) {
    auto it = j.find("webSocket");
    if (it == j.end()) return true;
    if (!it->is_object()) {
        error = "'webSocket' must be an object";
        return false;
    }
    if (auto bytes = it->find("maxMessageBytes"); bytes != it->end()) {
        // The parser stores whole numbers from 0 up as unsigned and negative ones as signed, so -5
        // is compared as -5 and refused. 1024.0 is stored as a floating number and does not count
        // as whole.
        if (!bytes->is_number_integer()) {
            error = "'webSocket.maxMessageBytes' must be a whole number";
            return false;
        }
        // Signed first, so that a negative number is not read as a huge one.
        const bool inRange = bytes->is_number_unsigned()
                                 ? bytes->get<uint64_t>() >= 1 && bytes->get<uint64_t>() <= kMaxMessageBytesLimit
                                 : bytes->get<int64_t>() >= 1;
        if (!inRange) {
            error = "'webSocket.maxMessageBytes': '" + bytes->dump() + "' is not a number of bytes from 1 to " +
                    std::to_string(kMaxMessageBytesLimit);
            return false;
        }
        out.maxMessageBytes = bytes->get<uint64_t>();
    }
    if (auto seconds = it->find("handshakeTimeoutSeconds"); seconds != it->end()) {
        if (!seconds->is_number()) {
            error = "'webSocket.handshakeTimeoutSeconds' must be a number";
            return false;
        }
        const double value = seconds->get<double>();
        // 0 is refused and 600 accepted; fractions such as 0.5 are fine. The message spells out
        // 600, so it has to change together with kMaxHandshakeSeconds.
        if (!(value > 0 && value <= kMaxHandshakeSeconds)) {
            error = "'webSocket.handshakeTimeoutSeconds': '" + seconds->dump() +
                    "' is not a number of seconds above 0 and at most 600";
            return false;
        }
        out.handshakeTimeoutSeconds = value;
    }
    return true;
}

constexpr double kMaxConnectSeconds = 600;
constexpr int64_t kMaxStallSeconds = 3600;

// Unlike the connect limit, which may be a fraction, the stall limit must be a whole number of
// seconds: 30 is accepted, 30.0 and 0 are not.
bool ReadHttp(const nlohmann::json& j, HttpSettings& out, std::string& error) {
    auto it = j.find("http");
    if (it == j.end()) return true;
    if (!it->is_object()) {
        error = "'http' must be an object";
        return false;
    }
    if (auto seconds = it->find("connectTimeoutSeconds"); seconds != it->end()) {
        if (!seconds->is_number()) {
            error = "'http.connectTimeoutSeconds' must be a number";
            return false;
        }
        const double value = seconds->get<double>();
        if (!(value > 0 && value <= kMaxConnectSeconds)) {
            error = "'http.connectTimeoutSeconds': '" + seconds->dump() +
                    "' is not a number of seconds above 0 and at most 600";
            return false;
        }
        out.connectTimeoutSeconds = value;
    }
    if (auto seconds = it->find("stallTimeoutSeconds"); seconds != it->end()) {
        if (!seconds->is_number_integer()) {
            error = "'http.stallTimeoutSeconds' must be a whole number";
            return false;
        }
        const bool inRange = seconds->is_number_unsigned()
                                 ? seconds->get<uint64_t>() >= 1 && seconds->get<uint64_t>() <= kMaxStallSeconds
                                 : seconds->get<int64_t>() >= 1 && seconds->get<int64_t>() <= kMaxStallSeconds;
        if (!inRange) {
            error = "'http.stallTimeoutSeconds': '" + seconds->dump() +
                    "' is not a whole number of seconds from 1 to " + std::to_string(kMaxStallSeconds);
            return false;
        }
        out.stallTimeoutSeconds = seconds->get<int64_t>();
    }
    return true;
}

// "http" or "https", "://", a host and an optional port, nothing after: the order path is added to it.
bool IsPayServerBase(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos) return false;
    const std::string scheme = url.substr(0, sep);
    if (scheme != "http" && scheme != "https") return false;
    const std::string rest = url.substr(sep + 3);
    const size_t colon = rest.rfind(':');
    const bool bracketed = !rest.empty() && rest.front() == '[';
    // The last colon starts the port, except inside a bracketed IPv6 address. In "[::1]:8443" it
    // is at 5, behind the ']' at 4, so the host is "[::1]" and the port "8443". In "[::1]" it is
    // at 2, before the ']', so the whole rest is the host.
    const size_t portAt = colon != std::string::npos && (!bracketed || colon > rest.find(']')) ? colon : rest.size();
    const std::string host = rest.substr(0, portAt);
    // Refusing '/', '?' and '#' keeps out a path, query or fragment, and even a lone slash at the
    // end; refusing '@' keeps out a user name.
    const bool hostClean = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && c != 0x7f && c != '/' && c != '?' && c != '#' && c != '@' &&
               c != '\\' && c != '%';
    });
    if (!hostClean) return false;
    // No port was given, which is allowed. A colon with nothing behind it does not return here and
    // fails below on the empty port.
    if (portAt == rest.size()) return true;
    const std::string port = rest.substr(portAt + 1);
    const bool digits = !port.empty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits && std::stoi(port) >= 1 && std::stoi(port) <= 65535;
}

bool IsPaySignKey(const std::string& key) {
    return key.size() == 26 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The key is a secret: no error text shows it.
bool ReadPayServer(const nlohmann::json& j, PaySettings& out, std::string& error) {
    auto it = j.find("payServer");
    if (it == j.end()) return true;
    if (!it->is_object()) {
        error = "'payServer' must be an object";
        return false;
    }
    // When payServer is present both entries are required, unlike those of servers. This loop also
    // makes sure that at and get below find strings and do not throw.
    for (const char* key : {"baseUrl", "signKey"}) {
        auto value = it->find(key);
        if (value == it->end()) {
            error = std::string("'payServer.") + key + "' is missing";
            return false;
        }
        if (!value->is_string()) {
            error = std::string("'payServer.") + key + "' must be a text";
            return false;
        }
    }
    PaySettings pay{it->at("baseUrl").get<std::string>(), it->at("signKey").get<std::string>()};
    if (!IsPayServerBase(pay.baseUrl)) {
        error = "'payServer.baseUrl': '" + pay.baseUrl +
                "' is not a scheme, host and optional port such as \"https://pay.example.com:8443\" (no path)";
        return false;
    }
    if (!IsPaySignKey(pay.signKey)) {
        error = "'payServer.signKey' must be 26 lower-case letters and digits";
        return false;
    }
    // Stored only after both checks, so out never holds a half-valid pair.
    out = std::move(pay);
    return true;
}

} // namespace

std::optional<AppConfig> ConfigLoader::Load(const std::string& path, std::string& error) {
    std::error_code ec;
    // The form taking ec reports a failed lookup through it instead of throwing.
    if (!std::filesystem::exists(path, ec)) return AppConfig{};
    std::string whyNot;
    auto text = ReadWholeFile(path, &whyNot);
    if (!text) {
        error = "Failed to read config '" + path + "': " + whyNot;
        return std::nullopt;
    }
    return Parse(*text, path, error);
}

// path serves only the error texts; no file is opened here, neither this one nor those that the
// settings name.
std::optional<AppConfig> ConfigLoader::Parse(const std::string& text, const std::string& path, std::string& error) {
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value.
    // Valid JSON of another kind, such as a list, is refused by the same test.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "Failed to read config '" + path + "': not a JSON object";
        return std::nullopt;
    }
    AppConfig config;
    std::string why;
    // From here on ok stays false once it is false, so why keeps the reason of the first failure.
    bool ok = ReadText(j, "appVersion", config.appVersion, why) && ReadText(j, "hostRules", config.hostRulesFile, why);
    // The hot update compares versions in hundredths; a text that is no number would count as 0.
    if (ok && !IsVersionText(config.appVersion)) {
        why = "'appVersion' must be a decimal version such as \"1.05\", not '" + config.appVersion + "'";
        ok = false;
    }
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
    // Asking for the key, not for a non-empty text, sends a given "" to ReadPixelRect instead of
    // treating it as left out.
    if (ok && j.contains("safeArea")) {
        std::string whyNot;
        config.safeArea = ReadPixelRect(safeArea, whyNot);
        if (!config.safeArea) {
            why = "'safeArea': " + whyNot;
            ok = false;
        }
    }
    ok = ok && ReadServers(j, config.servers, why);
    ok = ok && ReadText(j, "tlsCaFile", config.tlsCaFile, why);
    // An empty text means the system's authorities only when the key is absent; a given one must
    // name a file.
    if (ok && j.contains("tlsCaFile") && config.tlsCaFile.empty()) {
        why = "'tlsCaFile' must name a file (leave it out for the system's authorities)";
        ok = false;
    }
    ok = ok && ReadWebSocket(j, config.webSocket, why);
    ok = ok && ReadHttp(j, config.http, why);
    ok = ok && ReadText(j, "updatePublicKey", config.updatePublicKey, why);
    ok = ok && ReadPayServer(j, config.pay, why);
    // Checked only when the key is given, so the default value need not be a valid key.
    if (ok && j.contains("updatePublicKey") && !IsPublicKeyText(config.updatePublicKey)) {
        why = "'updatePublicKey' must be the base64 text of a 32-byte Ed25519 public key";
        ok = false;
    }
    // A config filled in part is dropped here; callers get a complete one or none.
    if (!ok) {
        error = "Failed to read config '" + path + "': " + why;
        return std::nullopt;
    }
    return config;
}

} // namespace lumbera
