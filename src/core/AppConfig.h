#pragma once

#include "core/IPConfig.h"
#include "engine/scene/RectTransform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumbera {

// Limits of WebSocket connections; unset ones keep the backend's defaults.
struct WebSocketSettings {
    std::optional<uint64_t> maxMessageBytes;
    std::optional<double> handshakeTimeoutSeconds;
};

// Time limits of HTTP transfers; unset ones keep the backend's defaults.
struct HttpSettings {
    std::optional<double> connectTimeoutSeconds;
    std::optional<int64_t> stallTimeoutSeconds; // whole seconds
};

// The pay server (config.json "payServer"); both empty until the package names one, and then no order is asked.
struct PaySettings {
    std::string baseUrl; // scheme, host and optional port, without a path: "https://pay.example.com:8443"
    std::string signKey; // 26 lower-case letters and digits shared with the pay server; a secret: never logged
    bool Configured() const { return !baseUrl.empty() && !signKey.empty(); }
};

// Settings of the package's config.json (and their command-line overrides), wired into the engine's services
// by the app. No key is compiled in.
struct AppConfig {
    static constexpr const char* kServiceName = "AppConfig";

    std::string appVersion = "1.0";
    std::string crashReportAppId;  // 10 lower-case hexadecimal characters
    std::string crashReportAppKey; // a UUID in text form; a secret: never logged
    std::string hostRulesFile;     // desktop host answers, relative to the package
    std::optional<Rect> safeArea;  // the screen's safe area in pixels from its lower-left corner; none: all
    IPConfig servers;              // the game servers
    std::string tlsCaFile;         // PEM authorities TLS peers are checked against instead of the system store;
                                   // relative to the package unless absolute; empty: the system store
    WebSocketSettings webSocket;
    HttpSettings http;
    // The update publisher's Ed25519 public key (base64 of 32 bytes); empty: update lists are taken unsigned.
    std::string updatePublicKey;
    PaySettings pay;
};

} // namespace lumbera
