#pragma once

#include <cstdint>
#include <string>

namespace lumbera {

// What HttpRequestMgr attaches to each of its transfers: the completion handlers read the id and the kind
// from it, never from the table.
struct RequestData {
    std::string savePath; // target file of a file transfer; empty otherwise
    int64_t guid = 0;
    bool isTxt = false; // text transfer (bytes and file transfers: false)
};

} // namespace lumbera
