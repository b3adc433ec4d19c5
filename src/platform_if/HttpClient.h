#pragma once

namespace lumbera {

// The HTTP client of the shell; for now it holds the process-wide switches the shell sets.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // Process-wide switch of the client's response cache.
    virtual void SetResponseCacheEnabled(bool enabled) = 0;
    virtual bool ResponseCacheEnabled() const = 0;
};

} // namespace lumbera
