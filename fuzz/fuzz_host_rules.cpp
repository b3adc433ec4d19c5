// Feeds the desktop host's rules parser arbitrary bytes, then makes a call with whatever rules were taken.
#include "backends/DesktopHostActivity.h"
#include "backends/HostRules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::HostRules rules;
    std::string error = rules.LoadJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (error.empty()) {
        lumbera::DesktopHostActivity host;
        host.SetRules(std::move(rules), "fuzz");
        host.Call("GetIMEI", {}, lumbera::HostValueKind::Text);
    }
    return 0;
}
