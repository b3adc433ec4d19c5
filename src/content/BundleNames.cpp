#include "content/BundleNames.h"

#include "core/AppConst.h"

namespace lumbera {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

} // namespace

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string WithBundleExtension(std::string_view name) {
    const std::string_view ext = AppConst::ExtName;
    std::string out(name);
    if (!name.ends_with(ext)) out += ext;
    return out;
}

void MakeFoldedObjectKey(std::string& out, std::string_view abname, std::string_view assetName) {
    out.resize(abname.size());
    for (size_t i = 0; i < abname.size(); ++i) out[i] = LowerAscii(abname[i]);
    out += ':';
    out += assetName;
}

} // namespace lumbera
