/*
 * Turns a sprite sheet's JSON into entries in file order, stopping at the first error, so a caller
 * gets the whole list or none of it. Rectangles are not held against the image here, as its size
 * is not known to the parser; Sprite::RectFits does that once the texture is at hand.
 */
#include "engine/assets/SpriteSheet.h"

#include "engine/assets/Sprite.h"
#include "engine/core/JsonReader.h"

#include <set>

namespace lumbera {

std::optional<std::vector<SpriteSheetEntry>> ParseSpriteSheet(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        JsonAt list = root["sprites"];
        list.ExpectArray();
        std::vector<SpriteSheetEntry> sprites;
        std::set<std::string> names;
        for (size_t i = 0; i < list.Size(); ++i) {
            JsonAt at = list[i];
            at.ExpectObject();
            SpriteSheetEntry s;
            s.name = at["name"].String();
            if (s.name.empty()) at["name"].Fail("empty sprite name");
            // insert reports false for a name already in the set, so the second of two equal names
            // is the one that fails.
            if (!names.insert(s.name).second) at["name"].Fail("a second sprite '" + s.name + "'");
            auto r = at["rect"].Floats(4);
            s.rect = Rect{r[0], r[1], r[2], r[3]};
            if (at.Has("pivot")) {
                auto p = at["pivot"].Floats(2);
                s.pivot = {p[0], p[1]};
            }
            if (at.Has("border")) {
                auto b = at["border"].Floats(4);
                s.border = {b[0], b[1], b[2], b[3]};
                // Needs s.rect filled in above. In a rectangle 10 wide, left 6 and right 5 fail
                // because 11 is more than 10.
                if (!Sprite::BorderFits(s.border, s.rect))
                    at["border"].Fail("negative, or wider or taller than the sprite's rect");
            }
            sprites.push_back(std::move(s));
        }
        return sprites;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace lumbera
