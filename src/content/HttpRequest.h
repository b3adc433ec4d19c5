#pragma once

#include "content/RequestData.h"
#include "platform_if/HttpClient.h"

#include <optional>
#include <string>

namespace lumbera {

// One live transfer of HttpRequestMgr: the client's request, its tag slot and what the response said so far.
struct HttpRequest {
    HttpRequestId clientId = 0;
    // Cleared by a stop: nothing is reported for the request afterwards.
    std::optional<RequestData> tag;
    int status = 0;
    std::string statusMessage;
    // The whole body of a text or bytes transfer (file bodies go to the file batch by batch).
    std::string body;
};

} // namespace lumbera
