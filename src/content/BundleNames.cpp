/*
 * Builds bundle file names and object cache keys from bundle and asset names.
 */
#include "content/BundleNames.h"

#include "base/CaseFold.h"
#include "core/AppConst.h"

namespace lumbera {
std::string WithBundleExtension(std::string_view name) {
    const std::string_view ext = AppConst::ExtName;
    std::string out(name);
    if (!name.ends_with(ext)) out += ext;
    return out;
}

// Only the bundle part is folded: "UI/Login" and "Btn" give "ui/login:Btn". Neither view may point
// into out, which is overwritten first.
void MakeFoldedObjectKey(std::string& out, std::string_view abname, std::string_view assetName) {
    out.resize(abname.size());
    for (size_t i = 0; i < abname.size(); ++i) out[i] = Lower(abname[i]);
    out += ':';
    out += assetName;
}

} // namespace lumbera
