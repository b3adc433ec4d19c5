#pragma once

namespace lumbera {

class ICrashReporter;
class IHostActivity;
class IHttpClient;

// The backends the app wired in; not owned here. Any of them may be absent (tests).
struct Platform {
    IHostActivity* host = nullptr;
    ICrashReporter* crashReporter = nullptr;
    IHttpClient* http = nullptr;
};

} // namespace lumbera
