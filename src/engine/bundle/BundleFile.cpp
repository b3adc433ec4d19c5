/*
 * Opens a bundle in two stages, the archive and then the index inside it, keeping the reason for
 * the first failure in error.
 */
#include "engine/bundle/BundleFile.h"

namespace lumbera {

BundleFile BundleFile::Read(const std::string& path) {
    BundleFile file;
    file.archive = BundleArchive::Open(path, file.error);
    if (!file.archive) return file;
    const std::string indexName(BundleIndex::kFileName);
    std::string text;
    std::string why;
    if (!file.archive->Has(indexName)) {
        file.error = "no " + indexName + " in the archive";
    } else if (!file.archive->Read(indexName, text, why)) {
        file.error = why;
    } else if (auto index = BundleIndex::Parse(text, why)) {
        file.index = std::make_unique<BundleIndex>(std::move(*index));
    } else {
        file.error = indexName + ": " + why;
    }
    // Drops the archive when the index is bad, so archive and index are either both set or both
    // null.
    if (!file.error.empty()) file.archive.reset();
    return file;
}

} // namespace lumbera
