// Feeds the desktop host's rules parser arbitrary bytes, then calls every method with whatever rules were taken
// and runs a few frames of their delayed answers.
#include "backends/DesktopHostActivity.h"
#include "backends/HostRules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumbera::HostRules rules;
    std::string error = rules.LoadJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (error.empty()) {
        lumbera::DesktopHostActivity host;
        double now = 0;
        host.SetClock([&now] { return now; });
        host.SetMessageSink([](lumbera::HostMessage) {});
        // Every rule fires once; then a few frames let the delayed messages run out (or keep waiting).
        host.SetRules(std::move(rules), "fuzz");
        for (const auto& method : lumbera::DesktopHostActivity::Methods()) {
            std::vector<lumbera::HostValue> args;
            for (lumbera::HostValueKind kind : method.args) args.push_back(lumbera::DefaultHostValue(kind));
            host.Call(method.name, args, method.result);
        }
        for (int frame = 0; frame < 4; ++frame, now += 0.5) host.AdvanceFrame();
    }
    return 0;
}
