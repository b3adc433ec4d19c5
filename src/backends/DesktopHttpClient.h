#pragma once

#include "platform_if/HttpClient.h"

namespace lumbera {

// The desktop HTTP client; for now it holds the process-wide switches the shell sets.
class DesktopHttpClient : public IHttpClient {
public:
    void SetResponseCacheEnabled(bool enabled) override { cacheEnabled_ = enabled; }
    bool ResponseCacheEnabled() const override { return cacheEnabled_; }

private:
    bool cacheEnabled_ = true;
};

} // namespace lumbera
