/*
 * Writes the bundle files a test asks for to disk and wires the image codec and the content
 * services into the test's engine. The bundle helpers fill a BundleWriter and pass it to Save,
 * which resolves the target path through BundlePath, so the file is in place when the helper
 * returns.
 */
#include "ContentFixture.h"

#include "backends/PngJpegImageCodec.h"
#include "content/ContentSetup.h"

namespace lumbera::test {

ContentFixture::ContentFixture() {
    engine.GetServices().imageCodec.Wire(std::make_shared<PngJpegImageCodec>());
    SetUpContent(engine);
}

std::filesystem::path ContentFixture::BundlePath(Folder folder, const std::string& name) const {
    return folder == Folder::Download ? data.Path() / "Downloads/StreamingAssets" / name
                                      : package.Path() / "StreamingAssets" / name;
}

void ContentFixture::Save(Folder folder, const BundleWriter& writer) { Save(folder, writer.Name(), writer); }

void ContentFixture::Save(Folder folder, const std::string& fileName, const BundleWriter& writer) {
    std::string error;
    // A failed write ends only this function: the failure is recorded, but the calling test runs
    // on.
    ASSERT_TRUE(writer.Write(BundlePath(folder, fileName), error)) << error;
}

std::string ContentFixture::Png(int width, int height) const {
    // Four bytes per pixel, each 200, so a 4x2 image takes 32 bytes.
    PixelImage image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 200)};
    ImageEncodeResult encoded = PngJpegImageCodec().EncodePng(image);
    // A fatal ASSERT needs a void function; this one returns the bytes.
    EXPECT_TRUE(encoded.Ok()) << encoded.error;
    return {encoded.bytes.begin(), encoded.bytes.end()};
}

void ContentFixture::IconBundle(Folder folder, const std::string& name, int iconWidth) {
    BundleWriter writer(name);
    writer.AddFileAsset("Icon", AssetKind::Texture, "Icon.png", Png(iconWidth, 2));
    writer.AddSprite("Icon", "Icon", Rect{0, 0, float(iconWidth), 2});
    // The text carries the bundle's name, so notes of different bundles differ.
    writer.AddFileAsset("Note", AssetKind::Text, "Note.txt", "note of " + name);
    Save(folder, writer);
}

void ContentFixture::TextBundle(Folder folder, const std::string& name, const std::string& text) {
    BundleWriter writer(name);
    writer.AddFileAsset("Note", AssetKind::Text, "Note.txt", text);
    Save(folder, writer);
}

void ContentFixture::Manifest(Folder folder, std::vector<BundleManifestEntry> bundles,
                              std::vector<std::string> variants) {
    BundleWriter writer(std::string(BundleManifest::kBundleName));
    writer.AddManifest(BundleManifestData{std::move(bundles), std::move(variants)});
    Save(folder, writer);
}

} // namespace lumbera::test
