#pragma once

#include "engine/bundle/AssetKind.h"
#include "tools/ContentScanner.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumbera {

struct TypeInfo;

// The assets every bundle of the content will hold (names and kinds, sprites included), known before any
// bundle is assembled, so a template's references to assets of other bundles can be checked.
class ContentCatalogue {
public:
    // A sprite list that cannot be read or parsed lists nothing here, a model that does not import its template
    // only; assembling its bundle reports it.
    explicit ContentCatalogue(const std::vector<ContentBundle>& bundles);

    // Bundle names compare without case, as bundle names fold to lower case.
    bool HasBundle(std::string_view bundle) const;
    // Whether the bundle holds an asset of that name whose class is type or derives from it.
    bool Has(std::string_view bundle, std::string_view asset, const TypeInfo& type) const;

private:
    std::map<std::string, std::vector<std::pair<std::string, AssetKind>>, std::less<>> assets_;
};

} // namespace lumbera
