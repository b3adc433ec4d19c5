#pragma once

namespace lumbera {

// The HTTP client the shell's transfers go through. The transfer manager adds its requests here.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    // Process-wide switch of the client's response cache.
    virtual void SetResponseCacheEnabled(bool enabled) = 0;
    virtual bool ResponseCacheEnabled() const = 0;
};

} // namespace lumbera
