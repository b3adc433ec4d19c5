#pragma once

#include "content/ResourceMgr.h"
#include "support/CoreFixture.h"
#include "tools/BundleWriter.h"

#include <string>
#include <vector>

namespace lumbera::test {

// Where a bundle file goes: the download folder (hot-updated copies) or the package's data folder.
enum class Folder { Download, Package };

// An engine with real bundle files written per test into its download and package folders, the image codec
// and the content services wired in, and the engine's ResourceMgr.
class ContentFixture : public CoreFixture {
protected:
    ContentFixture();

    ResourceMgr& Mgr() { return ResourceMgr::Instance(engine); }

    std::filesystem::path BundlePath(Folder folder, const std::string& name) const;
    void Save(Folder folder, const BundleWriter& writer);
    void Save(Folder folder, const std::string& fileName, const BundleWriter& writer);
    // A bundle with a texture and its whole-image sprite "Icon" of the given width, and a text "Note".
    void IconBundle(Folder folder, const std::string& name, int iconWidth = 2);
    // A bundle with only a text asset "Note" holding `text`.
    void TextBundle(Folder folder, const std::string& name, const std::string& text = "note");
    // The manifest bundle with these bundles and their complete dependency lists.
    void Manifest(Folder folder, std::vector<BundleManifestEntry> bundles, std::vector<std::string> variants = {});
    std::string Png(int width, int height) const;
};

} // namespace lumbera::test
