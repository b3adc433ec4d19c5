/*
 * Holds window layouts as JSON text inside the program and turns one into an ObjectTemplate when
 * its path is asked for. A request is matched against the kWindows table; a hit looks in the
 * engine's own cache, and the JSON is parsed only when no living template is found there. The
 * texts are constant and shared by all engines, while each parsed template is remembered for one
 * engine. The JSON names component types, fields, methods and child objects as plain strings, so
 * renaming one of them elsewhere has to be repeated here by hand.
 */
#include "ui/BuiltinWindows.h"

#include "engine/scene/Engine.h"
#include "engine/template/ObjectTemplate.h"

#include <map>
#include <string>

namespace lumbera {

namespace {

// A dimmed full-screen backdrop with the scaled "MainPanel": title, message, sure and cancel buttons and the
// "do not show again" toggle.
constexpr std::string_view kMessageBox = R"({
  "name": "UIMessageBox",
  "layer": 5,
  "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
    { "type": "Image", "fields": { "color": [0, 0, 0, 0.6] } },
    { "type": "UIMessageBox",
      "fields": {
        "UIType": 2,
        "SureButton": { "ref": "MainPanel/SureButton", "component": "Button" },
        "CancelButton": { "ref": "MainPanel/CancelButton", "component": "Button" },
        "Context": { "ref": "MainPanel/Context", "component": "Text" },
        "Title": { "ref": "MainPanel/Title", "component": "Text" },
        "Toggle_NotShow": { "ref": "MainPanel/Toggle_NotShow", "component": "Toggle" } } }
  ],
  "children": [
    { "name": "MainPanel", "layer": 5,
      "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [600, 400] } },
        { "type": "Image", "fields": { "color": [0.15, 0.2, 0.3, 0.95] } } ],
      "children": [
        { "name": "Title", "layer": 5,
          "components": [
            { "type": "RectTransform",
              "fields": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                          "sizeDelta": [560, 60], "anchoredPosition3D": [0, -16, 0] } },
            { "type": "Text", "fields": { "text": "友情提示", "fontSize": 32, "alignment": 4 } } ] },
        { "name": "Context", "layer": 5,
          "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [540, 180], "anchoredPosition3D": [0, 20, 0] } },
            { "type": "Text", "fields": { "text": "", "fontSize": 28, "alignment": 4 } } ] },
        { "name": "Toggle_NotShow", "layer": 5, "active": false,
          "components": [
            { "type": "RectTransform",
              "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [240, 40],
                          "anchoredPosition3D": [150, 120, 0] } },
            { "type": "Image", "fields": { "color": [1, 1, 1, 1] } },
            { "type": "Toggle",
              "fields": { "isOn": false,
                          "onValueChanged": [{ "target": { "ref": "", "component": "UIMessageBox" },
                                               "method": "OnToggleValueChange" }] } } ] },
        { "name": "SureButton", "layer": 5,
          "components": [
            { "type": "RectTransform",
              "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [200, 70],
                          "anchoredPosition3D": [130, 60, 0] } },
            { "type": "Image", "fields": { "color": [0.2, 0.6, 0.3, 1] } },
            { "type": "Button",
              "fields": { "onClick": [{ "target": { "ref": "", "component": "UIMessageBox" },
                                        "method": "OnClickSureBtn" }] } } ],
          "children": [
            { "name": "Text", "layer": 5,
              "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
                { "type": "Text", "fields": { "text": "确定", "fontSize": 28, "alignment": 4 } } ] } ] },
        { "name": "CancelButton", "layer": 5, "active": false,
          "components": [
            { "type": "RectTransform",
              "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [200, 70],
                          "anchoredPosition3D": [-130, 60, 0] } },
            { "type": "Image", "fields": { "color": [0.6, 0.25, 0.2, 1] } },
            { "type": "Button",
              "fields": { "onClick": [{ "target": { "ref": "", "component": "UIMessageBox" },
                                        "method": "OnClickCancelBtn" }] } } ],
          "children": [
            { "name": "Text", "layer": 5,
              "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
                { "type": "Text", "fields": { "text": "取消", "fontSize": 28, "alignment": 4 } } ] } ] }
      ] }
  ]
})";

// The rising "MainPanel" with its text.
constexpr std::string_view kSimpleMsg = R"({
  "name": "UISimpleMsg",
  "layer": 5,
  "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
    { "type": "UISimpleMsg",
      "fields": {
        "UIType": 2,
        "TextMsgShow": { "ref": "MainPanel/TextMsgShow", "component": "Text" },
        "MainPanel": { "ref": "MainPanel", "component": "RectTransform" } } }
  ],
  "children": [
    { "name": "MainPanel", "layer": 5,
      "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [560, 80] } },
        { "type": "Image", "fields": { "color": [0, 0, 0, 0.7] } } ],
      "children": [
        { "name": "TextMsgShow", "layer": 5,
          "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
            { "type": "Text", "fields": { "text": "", "fontSize": 28, "alignment": 4 } } ] } ] }
  ]
})";

// A see-through full-screen blocker that catches touches, and the "LoadingPanel" with a ring of dots that turns.
constexpr std::string_view kNetLoading = R"({
  "name": "UINetLoading",
  "layer": 5,
  "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
    { "type": "Image", "fields": { "color": [0, 0, 0, 0] } },
    { "type": "UINetLoading", "fields": { "UIType": 1 } }
  ],
  "children": [
    { "name": "LoadingPanel", "layer": 5,
      "components": [
        { "type": "RectTransform", "fields": { "sizeDelta": [160, 160] } },
        { "type": "Image", "fields": { "color": [0, 0, 0, 0.6], "raycastTarget": false } } ],
      "children": [
        { "name": "Spinner", "layer": 5,
          "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [120, 120] } },
            { "type": "LoadingSpinner", "fields": { "degreesPerSecond": -360 } } ],
          "children": [
          { "name": "Dot0", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [0, 45, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 1], "raycastTarget": false } } ] },
          { "name": "Dot1", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [-31.8, 31.8, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.89], "raycastTarget": false } } ] },
          { "name": "Dot2", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [-45, 0, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.78], "raycastTarget": false } } ] },
          { "name": "Dot3", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [-31.8, -31.8, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.67], "raycastTarget": false } } ] },
          { "name": "Dot4", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [0, -45, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.56], "raycastTarget": false } } ] },
          { "name": "Dot5", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [31.8, -31.8, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.45], "raycastTarget": false } } ] },
          { "name": "Dot6", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [45, 0, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.34], "raycastTarget": false } } ] },
          { "name": "Dot7", "layer": 5,
            "components": [
              { "type": "RectTransform", "fields": { "sizeDelta": [18, 18], "anchoredPosition3D": [31.8, 31.8, 0] } },
              { "type": "Image", "fields": { "color": [1, 1, 1, 0.23], "raycastTarget": false } } ] }
          ] } ] }
  ]
})";

// The hot update's screen: a dark full-screen backdrop, the status line and the progress bar of the current file.
constexpr std::string_view kCheckUpdate = R"({
  "name": "UICheckUpdate",
  "layer": 5,
  "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
    { "type": "Image", "fields": { "color": [0.05, 0.1, 0.2, 1] } },
    { "type": "UICheckUpdate",
      "fields": {
        "UIType": 1,
        "Text_Info": { "ref": "Text_Info", "component": "Text" },
        "Slider_Progress": { "ref": "Slider_Progress", "component": "Slider" } } }
  ],
  "children": [
    { "name": "Text_Info", "layer": 5,
      "components": [
        { "type": "RectTransform",
          "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [660, 80],
                      "anchoredPosition3D": [0, 260, 0] } },
        { "type": "Text", "fields": { "text": "", "fontSize": 26, "alignment": 4, "raycastTarget": false } } ] },
    { "name": "Slider_Progress", "layer": 5,
      "components": [
        { "type": "RectTransform",
          "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [600, 24],
                      "anchoredPosition3D": [0, 200, 0] } },
        { "type": "Image", "fields": { "color": [0, 0, 0, 0.6], "raycastTarget": false } },
        { "type": "Slider",
          "fields": { "minValue": 0, "maxValue": 1, "value": 0,
                      "fillRect": { "ref": "Slider_Progress/Fill", "component": "RectTransform" } } } ],
      "children": [
        { "name": "Fill", "layer": 5,
          "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0] } },
            { "type": "Image", "fields": { "color": [0.3, 0.8, 0.4, 1], "raycastTarget": false } } ] } ] }
  ]
})";

// A dark strip across the top of the screen; the message moves through its masked middle, starting at the
// mask's right side.
constexpr std::string_view kWorldBanner = R"({
  "name": "UIWorldBannerMsg",
  "layer": 5,
  "components": [
    { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
    { "type": "UIWorldBannerMsg", "fields": { "UIType": 3 } }
  ],
  "children": [
    { "name": "MainPanel", "layer": 5,
      "components": [
        { "type": "RectTransform",
          "fields": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 64],
                      "anchoredPosition3D": [0, -140, 0] } },
        { "type": "Image", "fields": { "color": [0.05, 0.08, 0.2, 0.75], "raycastTarget": false } } ],
      "children": [
        { "name": "Mask", "layer": 5,
          "components": [
            { "type": "RectTransform", "fields": { "sizeDelta": [660, 56] } },
            { "type": "RectMask", "fields": {} } ],
          "children": [
            { "name": "Txt_Msg", "layer": 5,
              "components": [
                { "type": "RectTransform",
                  "fields": { "pivot": [0, 0.5], "sizeDelta": [10, 56], "anchoredPosition3D": [450, 0, 0] } },
                { "type": "Text",
                  "fields": { "text": "", "fontSize": 30, "alignment": 3, "horizontalOverflow": 1,
                              "color": [1, 0.9, 0.4, 1], "raycastTarget": false } } ] } ] } ] }
  ]
})";

// One row of the table below. The three views point at string literals and constexpr text, which
// last as long as the program, so rows hold no copies and cannot dangle. A row made from a string
// built at run time would lose that guarantee, because a string_view does not own its characters.
struct BuiltinWindow {
    // The key a caller asks with, including the "UI/" prefix. It also serves as the cache key and
    // is quoted in the label given to the parser, so it has to be unique: with two equal paths the
    // search would stop at the first row and never reach the second.
    std::string_view path;
    // The name given to the parsed template. In each row it equals the last part of the path, the
    // "name" of the root object in the JSON and the type of the window component on that root, so
    // a renamed window needs all four changed together.
    std::string_view name;
    // The whole object tree of the window. A "ref" is a path of object names that starts below the
    // root, not at the object holding it: the slider in kCheckUpdate sits on "Slider_Progress" and
    // still names its bar "Slider_Progress/Fill". The "component" beside it picks which component
    // of that object is meant. Moving or renaming a child therefore means correcting every ref
    // that passes through it, including those in the window component's fields. Button and toggle
    // events name their target method as text too, such as "OnClickSureBtn", so the compiler does
    // not check them.
    std::string_view json;
};

// A new window needs a JSON constant above and a row here; the lookup needs no change. When
// editing the ring in kNetLoading, keep its arithmetic: eight dots stand 45 degrees apart at
// radius 45, so a diagonal dot sits at 45 x 0.707 = 31.8 on both axes. Opacity drops by 0.11 from
// dot to dot, from 1 for Dot0 to 1 - 7 x 0.11 = 0.23 for Dot7, which gives the fading tail. At
// -360 degrees per second the ring makes one full turn each second.
constexpr BuiltinWindow kWindows[] = {
    {"UI/UIMessageBox", "UIMessageBox", kMessageBox},          {"UI/UISimpleMsg", "UISimpleMsg", kSimpleMsg},
    {"UI/UINetLoading", "UINetLoading", kNetLoading},          {"UI/UICheckUpdate", "UICheckUpdate", kCheckUpdate},
    {"UI/UIWorldBannerMsg", "UIWorldBannerMsg", kWorldBanner},
};

// The parsed templates of one engine, kept while they live.
struct BuiltinWindowCache {
    // Keyed by window path. The keys are owned strings, and std::less<> lets find take a
    // string_view without building a temporary string for each lookup. A Ref can outlast the
    // template it points to, so an entry being present does not mean that its template still
    // exists: readers have to check Alive first. Dead entries are not erased but overwritten on
    // the next request for that path, so the map never grows beyond the number of rows in
    // kWindows.
    std::map<std::string, Ref<ObjectTemplate>, std::less<>> parsed;
};

} // namespace

// Returns the engine's template for uiPath, parsing it on first use. Two cases give null, and only
// the log tells them apart: an unknown path is an ordinary answer and logs nothing, while a
// built-in text that fails to parse logs an error. The pointer is also held in the cache as a Ref
// that may go dead, so a caller should ask again when it needs the template later instead of
// storing the raw pointer.
ObjectTemplate* BuiltinWindowTemplate(Engine& engine, std::string_view uiPath) {
    for (const BuiltinWindow& w : kWindows) {
        // The comparison is exact, so case and prefix count: "UI/UISimpleMsg" matches,
        // "UISimpleMsg" and "ui/uisimplemsg" do not. A linear scan is enough for a table this
        // short.
        if (w.path != uiPath) continue;
        // Fetched only after a match, so unknown paths never touch the engine's singleton. It has
        // to be a reference: with a copy, the template stored further down would be lost and each
        // call would parse again.
        auto& cache = engine.Singleton<BuiltinWindowCache>().parsed;
        auto it = cache.find(w.path);
        // Both tests are needed. The first covers a window not asked for yet, the second one whose
        // template was destroyed since; that case falls through to a fresh parse instead of
        // handing out a dead object.
        if (it != cache.end() && it->second.Alive()) return it->second.Get();
        std::string error;
        // Parsing works against this engine's component types, so the types named in the JSON have
        // to be registered before the window is first requested. The third argument is a readable
        // label for the text, for example "Shell window template 'UI/UINetLoading'", since there
        // is no file name to give.
        ObjectTemplate* t = ObjectTemplate::Parse(engine, std::string(w.name),
                                                  "Shell window template '" + std::string(w.path) + "'", w.json, error);
        // A failed parse is not remembered. The next request for the same path parses again and
        // logs again, so a window whose component type is registered later can still succeed then,
        // at the price of repeated errors until it does.
        if (!t) {
            engine.GetLog().Error(error);
            return nullptr;
        }
        // Assigning through operator[] covers both ways of getting here: it adds an entry for a
        // new path and replaces the dead Ref of an old one. insert or emplace would keep the dead
        // Ref, and every later call would parse the window again.
        cache[std::string(w.path)] = t;
        return t;
    }
    // No row has this path. Nothing is logged, because the caller may ask for windows that exist
    // only in a package.
    return nullptr;
}

} // namespace lumbera
