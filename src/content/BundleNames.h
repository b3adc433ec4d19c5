#pragma once

#include <string>
#include <string_view>

namespace lumbera {

// Bundle names as the resource manager folds and extends them.
//
// Asset loads fold a bundle name to lower case (base/CaseFold.h); bundle opens take the name as given.
// The name with the bundle file extension (AppConst::ExtName) appended unless it already ends with it.
std::string WithBundleExtension(std::string_view name);
// The object cache key: abname lower-cased, ":" and the asset name, written into out (reusing its storage).
void MakeFoldedObjectKey(std::string& out, std::string_view abname, std::string_view assetName);

} // namespace lumbera
