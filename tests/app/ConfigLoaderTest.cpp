/*
 * Runs JSON texts through ConfigLoader::Parse and compares the resulting settings, or the complete
 * error text, with what is expected. A result that tests as false means the text was refused, and
 * the reason is then in the error string that the calls of a test share. The second argument is
 * the name that the message gives to the config. The tests mostly set good texts, with "{}" for
 * the defaults, against a table of bad ones, so rewording a message or moving a limit in the
 * loader means changing the matching row here.
 */
#include "app/ConfigLoader.h"

#include <gtest/gtest.h>

using namespace lumbera;

namespace {

TEST(ConfigLoader, ReadsSettingsAndRejectsWrongShapes) {
    // One string serves all the calls of the test. The error checks compare it whole, so text left
    // over from an earlier case would make the next one fail.
    std::string error;
    auto ok = ConfigLoader::Parse(R"({"appVersion":"1.05","crashReport":{"appId":"a1b2c3d4e5","appKey":"k"}})",
                                  "config.json", error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->appVersion, "1.05");
    EXPECT_EQ(ok->crashReportAppId, "a1b2c3d4e5");
    EXPECT_FALSE(ok->safeArea);
    // The four numbers are X,Y,W,H and may be fractions: this text gives x 0, y 108.5, width 1080
    // and height 1944. Left out, as in the text above, the area has no value at all rather than an
    // empty rectangle.
    auto withArea = ConfigLoader::Parse(R"({"safeArea": "0,108.5,1080,1944"})", "config.json", error);
    ASSERT_TRUE(withArea && withArea->safeArea);
    EXPECT_EQ(*withArea->safeArea, (Rect{0, 108.5f, 1080, 1944}));
    struct Case {
        const char* text;
        const char* why;
    };
    // "[1]" is valid JSON with the wrong top level and "{" is not JSON at all, yet both give the
    // same message. The short public key is a base64 text of eight characters with one pad, which
    // can hold only five bytes, so its length alone rules it out. The safe area is refused both as
    // a JSON array and as a text with three numbers.
    for (const Case& c : {Case{"[1]", "not a JSON object"}, Case{"{", "not a JSON object"},
                          Case{R"({"appVersion": 1})", "'appVersion' must be a text"},
                          Case{R"({"appVersion": "1.0 beta"})",
                               "'appVersion' must be a decimal version such as \"1.05\", not '1.0 beta'"},
                          Case{R"({"updatePublicKey": "c2hvcnQ="})",
                               "'updatePublicKey' must be the base64 text of a 32-byte Ed25519 public key"},
                          Case{R"({"updatePublicKey": 7})", "'updatePublicKey' must be a text"},
                          Case{R"({"crashReport": 3})", "'crashReport' must be an object"},
                          Case{R"({"safeArea": [0, 0, 1, 1]})", "'safeArea' must be a text"},
                          Case{R"({"safeArea": "0,0,1"})", "'safeArea': '0,0,1' is not four numbers X,Y,W,H"}}) {
        // Adds the JSON text to any failure below, since the cases share the same two checks.
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ConfigLoader::Parse(c.text, "config.json", error));
        // Equality, not a search: the prefix with the config's name and the reason must both match
        // to the letter.
        EXPECT_EQ(error, std::string("Failed to read config 'config.json': ") + c.why);
    }
    EXPECT_TRUE(ConfigLoader::Load("/nonexistent/config.json", error)); // no file: the defaults
}

TEST(ConfigLoader, UpdatePublicKeyIsKeptAndOptional) {
    std::string error;
    // 44 base64 characters with one pad make 33 - 1 = 32 bytes, the length the loader asks for.
    const std::string key = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    auto set = ConfigLoader::Parse(R"({"updatePublicKey": ")" + key + R"("})", "config.json", error);
    ASSERT_TRUE(set) << error;
    // The setting holds the base64 text as written, not the decoded bytes, so whoever uses it has
    // to decode it.
    EXPECT_EQ(set->updatePublicKey, key);
    auto unset = ConfigLoader::Parse("{}", "config.json", error);
    ASSERT_TRUE(unset);
    // An empty text is how a missing key shows; leaving it out is no error.
    EXPECT_TRUE(unset->updatePublicKey.empty());
}

TEST(ConfigLoader, ServersDefaultAndOverride) {
    std::string error;
    auto defaults = ConfigLoader::Parse("{}", "config.json", error);
    ASSERT_TRUE(defaults);
    // Refers into defaults, which must therefore outlive the comparison with the overridden
    // settings further down.
    const IPConfig& d = defaults->servers;
    // Only the ending of the login host is checked, and only the "10." start of the other three,
    // so those defaults can change within these forms without touching the test. The ports are
    // checked exactly.
    EXPECT_TRUE(d.loginIP.ends_with(".com"));
    EXPECT_EQ(d.loginPort, "9009");
    EXPECT_EQ(d.bankPort, "8003");
    EXPECT_EQ(d.hornPort, "16090");
    EXPECT_EQ(d.taskPort, "16058");
    for (const std::string& host : {d.bankIP, d.hornIP, d.taskIP}) EXPECT_TRUE(host.starts_with("10.")) << host;

    // A port may be written as a text or as a whole number, and both end up as text: 16091 is read
    // back as "16091". The bank server is not mentioned here, so it shows what happens to settings
    // left out.
    auto set = ConfigLoader::Parse(R"({"servers":{"loginIP":"login.game.com","loginPort":"443","hornPort":16091,
                                                   "taskIP":"192.168.5.9"}})",
                                   "config.json", error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->servers.loginIP, "login.game.com");
    EXPECT_EQ(set->servers.loginPort, "443");
    EXPECT_EQ(set->servers.hornPort, "16091");
    EXPECT_EQ(set->servers.taskIP, "192.168.5.9");
    EXPECT_EQ(set->servers.bankIP, d.bankIP); // unnamed settings keep their defaults

    struct Case {
        const char* text;
        const char* why;
    };
    // Each bad text has one wrong setting. For ports, 0 and 70000 lie just outside and well
    // outside 1 to 65535, -1 is a whole number but out of range, and "80a" has a digit start that
    // must not be accepted as 80. 8.5 gets a different message because it fails on its type before
    // any range is looked at.
    for (const Case& c :
         {Case{R"({"servers": "a"})", "'servers' must be an object"},
          Case{R"({"servers": {"loginIP": 5}})", "'loginIP' must be a text"},
          Case{R"({"servers": {"bankIP": ""}})", "'servers.bankIP': '' is not a host name or address"},
          Case{R"({"servers": {"hornIP": "a b"}})", "'servers.hornIP': 'a b' is not a host name or address"},
          Case{R"({"servers": {"taskIP": "h/../x"}})", "'servers.taskIP': 'h/../x' is not a host name or address"},
          Case{R"({"servers": {"loginPort": "0"}})", "'servers.loginPort': '0' is not a port from 1 to 65535"},
          Case{R"({"servers": {"bankPort": 70000}})", "'servers.bankPort': '70000' is not a port from 1 to 65535"},
          Case{R"({"servers": {"hornPort": "80a"}})", "'servers.hornPort': '80a' is not a port from 1 to 65535"},
          Case{R"({"servers": {"taskPort": -1}})", "'servers.taskPort': '-1' is not a port from 1 to 65535"},
          Case{R"({"servers": {"taskPort": 8.5}})", "'servers.taskPort' must be a text or a whole number"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ConfigLoader::Parse(c.text, "config.json", error));
        EXPECT_EQ(error, std::string("Failed to read config 'config.json': ") + c.why);
    }
}

TEST(ConfigLoader, TlsCaFileAndWebSocketLimits) {
    std::string error;
    auto defaults = ConfigLoader::Parse("{}", "config.json", error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->tlsCaFile, "");
    // Without a webSocket object neither limit has a value, so the config itself names no default
    // number for them.
    EXPECT_FALSE(defaults->webSocket.maxMessageBytes);
    EXPECT_FALSE(defaults->webSocket.handshakeTimeoutSeconds);

    // 1073741824 is 2 to the power of 30, the largest size allowed, so this also tests the upper
    // edge from the inside; the table below has the same number plus one.
    auto set = ConfigLoader::Parse(
        R"({"tlsCaFile": "certs/ca.pem", "webSocket": {"maxMessageBytes": 1073741824, "handshakeTimeoutSeconds": 2.5}})",
        "config.json", error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->tlsCaFile, "certs/ca.pem");
    EXPECT_EQ(set->webSocket.maxMessageBytes, uint64_t(1) << 30);
    EXPECT_EQ(set->webSocket.handshakeTimeoutSeconds, 2.5);
    // 1 is the smallest size allowed. The two limits are independent: giving one leaves the other
    // unset.
    auto partial = ConfigLoader::Parse(R"({"webSocket": {"maxMessageBytes": 1}})", "config.json", error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->webSocket.maxMessageBytes, 1u);
    EXPECT_FALSE(partial->webSocket.handshakeTimeoutSeconds);

    struct Case {
        const char* text;
        const char* why;
    };
    // An empty tlsCaFile is refused although the default reads as empty too: the default is had by
    // leaving the setting out. Type is judged before range, so "16" and 1.5 fail as not whole
    // numbers while 0, -5 and 1073741825 fail on the range. The handshake time may be a fraction;
    // 0 is outside its range and 600 is the last value inside.
    for (const Case& c : {
             Case{R"({"tlsCaFile": 1})", "'tlsCaFile' must be a text"},
             Case{R"({"tlsCaFile": ""})", "'tlsCaFile' must name a file (leave it out for the system's authorities)"},
             Case{R"({"webSocket": []})", "'webSocket' must be an object"},
             Case{R"({"webSocket": {"maxMessageBytes": "16"}})", "'webSocket.maxMessageBytes' must be a whole number"},
             Case{R"({"webSocket": {"maxMessageBytes": 1.5}})", "'webSocket.maxMessageBytes' must be a whole number"},
             Case{R"({"webSocket": {"maxMessageBytes": 0}})",
                  "'webSocket.maxMessageBytes': '0' is not a number of bytes from 1 to 1073741824"},
             Case{R"({"webSocket": {"maxMessageBytes": -5}})",
                  "'webSocket.maxMessageBytes': '-5' is not a number of bytes from 1 to 1073741824"},
             Case{R"({"webSocket": {"maxMessageBytes": 1073741825}})",
                  "'webSocket.maxMessageBytes': '1073741825' is not a number of bytes from 1 to 1073741824"},
             Case{R"({"webSocket": {"handshakeTimeoutSeconds": "5"}})",
                  "'webSocket.handshakeTimeoutSeconds' must be a number"},
             Case{R"({"webSocket": {"handshakeTimeoutSeconds": 0}})",
                  "'webSocket.handshakeTimeoutSeconds': '0' is not a number of seconds above 0 and at most 600"},
             Case{R"({"webSocket": {"handshakeTimeoutSeconds": 601}})",
                  "'webSocket.handshakeTimeoutSeconds': '601' is not a number of seconds above 0 and at most 600"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ConfigLoader::Parse(c.text, "config.json", error));
        EXPECT_EQ(error, std::string("Failed to read config 'config.json': ") + c.why);
    }
}

TEST(ConfigLoader, HttpTimeLimits) {
    std::string error;
    auto defaults = ConfigLoader::Parse("{}", "config.json", error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->http.connectTimeoutSeconds);
    EXPECT_FALSE(defaults->http.stallTimeoutSeconds);
    // The connect limit takes fractions of a second, the stall limit only whole seconds.
    auto set = ConfigLoader::Parse(R"({"http": {"connectTimeoutSeconds": 2.5, "stallTimeoutSeconds": 45}})",
                                   "config.json", error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->http.connectTimeoutSeconds, 2.5);
    EXPECT_EQ(set->http.stallTimeoutSeconds, 45);

    struct Case {
        const char* text;
        const char* why;
    };
    // 600.5 goes over the connect limit by a fraction, so the value must not be cut to 600 before
    // the check. A stall limit of 1.5 lies between 1 and 3600 but still fails, on its type.
    for (const Case& c : {
             Case{R"({"http": 5})", "'http' must be an object"},
             Case{R"({"http": {"connectTimeoutSeconds": "5"}})", "'http.connectTimeoutSeconds' must be a number"},
             Case{R"({"http": {"connectTimeoutSeconds": 0}})",
                  "'http.connectTimeoutSeconds': '0' is not a number of seconds above 0 and at most 600"},
             Case{R"({"http": {"connectTimeoutSeconds": 600.5}})",
                  "'http.connectTimeoutSeconds': '600.5' is not a number of seconds above 0 and at most 600"},
             Case{R"({"http": {"stallTimeoutSeconds": 1.5}})", "'http.stallTimeoutSeconds' must be a whole number"},
             Case{R"({"http": {"stallTimeoutSeconds": 0}})",
                  "'http.stallTimeoutSeconds': '0' is not a whole number of seconds from 1 to 3600"},
             Case{R"({"http": {"stallTimeoutSeconds": -3}})",
                  "'http.stallTimeoutSeconds': '-3' is not a whole number of seconds from 1 to 3600"},
             Case{R"({"http": {"stallTimeoutSeconds": 3601}})",
                  "'http.stallTimeoutSeconds': '3601' is not a whole number of seconds from 1 to 3600"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(ConfigLoader::Parse(c.text, "config.json", error));
        EXPECT_EQ(error, std::string("Failed to read config 'config.json': ") + c.why);
    }
}

} // namespace

namespace {

TEST(ConfigLoader, PayServerAddressAndKeyAndTheirErrorsWhichNeverShowTheKey) {
    std::string error;
    // 26 lower-case letters and digits, the one form a sign key may have.
    const std::string key = "k3y0abcdefghijklmnopqrstuv";
    // The quotes around the key belong to the raw strings on either side, so the key is spliced in
    // as a JSON text.
    auto set = ConfigLoader::Parse(R"({"payServer": {"baseUrl": "https://pay.example.com:8443", "signKey": ")" + key +
                                       R"("}})",
                                   "config.json", error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->pay.baseUrl, "https://pay.example.com:8443");
    EXPECT_EQ(set->pay.signKey, key);
    auto unset = ConfigLoader::Parse("{}", "config.json", error);
    ASSERT_TRUE(unset);
    EXPECT_FALSE(unset->pay.Configured()); // no built-in server or key

    const std::string badKey = "SECRET0abcdefghijklmnopqrs"; // 26, but upper-case letters
    struct Case {
        // These are std::string because some rows are joined at run time; a const char* would
        // point into a temporary that is gone before the loop body reads it.
        std::string pay;
        std::string why;
    };
    // The end of a payServer object, from the comma after baseUrl to the closing brace. A row
    // supplies the start, so {"baseUrl": 5 plus this tail is a whole object whose only mistake is
    // the address.
    const std::string keyed = R"(, "signKey": ")" + key + R"("})";
    for (const Case& c : {
             Case{"3", "'payServer' must be an object"},
             Case{R"({"signKey": ")" + key + R"("})", "'payServer.baseUrl' is missing"},
             Case{R"({"baseUrl": "http://h"})", "'payServer.signKey' is missing"},
             Case{R"({"baseUrl": 5)" + keyed, "'payServer.baseUrl' must be a text"},
             Case{R"({"baseUrl": "http://h", "signKey": 5})", "'payServer.signKey' must be a text"},
             Case{R"({"baseUrl": "http://h", "signKey": ")" + badKey + R"("})",
                  "'payServer.signKey' must be 26 lower-case letters and digits"},
             Case{R"({"baseUrl": "http://h", "signKey": "abc"})",
                  "'payServer.signKey' must be 26 lower-case letters and digits"},
         }) {
        SCOPED_TRACE(c.pay);
        EXPECT_FALSE(ConfigLoader::Parse(R"({"payServer": )" + c.pay + "}", "config.json", error));
        EXPECT_EQ(error, "Failed to read config 'config.json': " + c.why);
        // Other messages quote the value they refuse, but a sign key must stay out of them, as an
        // error may end up in a log. The row with badKey is the one that puts this to the test.
        EXPECT_EQ(error.find(badKey), std::string::npos);
    }
    // Each address breaks one part of the form: the scheme, its slashes, the host, the port, or
    // something after or before them. Even a lone trailing slash counts as a path, and the ports 0
    // and 65536 sit just outside the range.
    for (const char* base : {"ftp://h", "http:/h", "http://", "http://h/", "http://h/pay", "http://h:0",
                             "http://h:65536", "http://h:x", "http://h?a=1", "http://u@h", "h:80", "http://h h"}) {
        SCOPED_TRACE(base);
        EXPECT_FALSE(ConfigLoader::Parse(R"({"payServer": {"baseUrl": ")" + std::string(base) + R"(")" + keyed + "}",
                                         "config.json", error));
        // Unlike the key, the address is repeated in the message.
        EXPECT_EQ(error, "Failed to read config 'config.json': 'payServer.baseUrl': '" + std::string(base) +
                             "' is not a scheme, host and optional port such as \"https://pay.example.com:8443\" "
                             "(no path)");
    }
    // The port is optional, and an IPv6 address goes in brackets so that its colons are not taken
    // for the one before the port.
    for (const char* base : {"http://10.0.0.5", "http://[::1]:8080", "https://pay.example.com"}) {
        SCOPED_TRACE(base);
        EXPECT_TRUE(ConfigLoader::Parse(R"({"payServer": {"baseUrl": ")" + std::string(base) + R"(")" + keyed + "}",
                                        "config.json", error));
    }
}

} // namespace
