#pragma once

#include <string>
#include <string_view>

namespace lumbera {

// Bundle names as the resource manager folds and extends them.
//
// Asset loads fold a bundle name to lower case (ASCII letters only: names are paths, and other bytes of a
// UTF-8 name stay as they are); bundle opens take the name as given.
std::string ToLowerAscii(std::string_view text);
// The name with the bundle file extension (AppConst::ExtName) appended unless it already ends with it.
std::string WithBundleExtension(std::string_view name);
// The object cache key: abname lower-cased, ":" and the asset name, written into out (reusing its storage).
void MakeFoldedObjectKey(std::string& out, std::string_view abname, std::string_view assetName);

} // namespace lumbera
