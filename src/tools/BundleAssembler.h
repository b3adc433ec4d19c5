#pragma once

#include "engine/template/TemplateNode.h"
#include "tools/BundleWriter.h"
#include "tools/ContentScanner.h"

#include <cstddef>

namespace lumbera {

class ContentCatalogue;
class Engine;
class IFontEngine;
class IImageCodec;
struct TypeInfo;

// A bundle ready to write, and how many assets it holds (textures and their sprites count apart).
struct AssembledBundle {
    BundleWriter writer;
    size_t assets = 0;
};

// What the assembler checks content with.
struct AssemblyChecks {
    const IImageCodec& codec;          // decodes every image
    const IFontEngine& fonts;          // opens every font
    const ContentCatalogue& catalogue; // the assets of every bundle, for templates' asset references
    std::filesystem::path contentRoot; // the content folder, which schemas' imports are relative to
};

// Reads a content bundle's files and checks each as the loaders will: templates against the engine's
// component types and their asset references against the catalogue, images by decoding them, fonts by
// opening them, sprite lists against their image; ".proto" schemas are compiled to descriptor sets. Throws PackError
// naming the file (and, for JSON, the path inside it) on the first fault.
class BundleAssembler {
public:
    BundleAssembler(Engine& engine, AssemblyChecks checks) : engine_(engine), checks_(checks) {}

    AssembledBundle Assemble(const ContentBundle& bundle) const;

private:
    void CheckAssetRefs(const ContentBundle& bundle, const TemplateNode& root, const std::string& origin) const;
    void CheckMaterial(const ContentBundle& bundle, const ContentAssetFile& file, const std::string& bytes) const;
    // Throws "<origin>: <where>: no <what> '<asset>' in bundle '<b>'" when the content lacks the asset.
    void CheckNamedAsset(const ContentBundle& bundle, const std::string& origin, const std::string& asset,
                         const std::string& bundleName, const std::string& where, const TypeInfo& type) const;
    void CheckAnimationClip(const ContentBundle& bundle, const ContentAssetFile& file, const std::string& bytes) const;
    void CheckAnimatorController(const ContentBundle& bundle, const ContentAssetFile& file,
                                 const std::string& bytes) const;
    void CheckSkeleton(const ContentBundle& bundle, const ContentAssetFile& file, const std::string& bytes) const;
    // Imports a model file into the writer; returns how many assets it made.
    size_t AddModel(const ContentBundle& bundle, const ContentAssetFile& file, BundleWriter& writer) const;

    Engine& engine_;
    AssemblyChecks checks_;
};

} // namespace lumbera
