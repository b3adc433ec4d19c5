/*
 * Runs one on-screen keyboard entry at a time for a label. OnKeyboard opens the entry and keeps
 * its handle, Update polls that handle until the entry is confirmed or dismissed, and Forget
 * closes it. A handle of 0 tells them all that nothing is open.
 */
#include "ui/NetTouchScreenKeyboard.h"

#include "base/Utf8.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Text.h"
#include "platform_if/ScreenKeyboard.h"

#include <algorithm>

namespace lumbera {

namespace {

// The first n characters (code points) of UTF-8 text; empty for n of 0 or less.
std::string FirstCharacters(const std::string& text, int32_t n) {
    // The byte offset moves on one whole character per step, so the cut falls between characters:
    // two characters of "aéb" are "aé", three bytes.
    size_t at = 0;
    for (int32_t i = 0; i < n && at < text.size(); ++i) DecodeUtf8(text, at);
    return text.substr(0, at);
}

} // namespace

void NetTouchScreenKeyboard::OnKeyboard(const std::string& newTitle, const std::string& content, int32_t length,
                                        bool newSuccessful) {
    title = newTitle;
    successful = newSuccessful;
    length_ = length;
    // Closes the earlier entry while its handle is still known; if opening then fails, the handle
    // is already 0.
    Forget();
    auto& slot = GetEngine().GetServices().screenKeyboard;
    if (!slot.Wired()) {
        GetEngine().GetLog().Error("NetTouchScreenKeyboard on '" + GetSceneObject().Name() +
                                   "' opened no keyboard: " + slot.MissingMessage());
        return;
    }
    std::string why;
    // A negative length goes to the keyboard as 0. A returned handle of 0 means failure, with the
    // reason in why.
    keyboard = slot.Get().Open({title, content, std::max(length, 0)}, why);
    if (keyboard == 0)
        GetEngine().GetLog().Error("NetTouchScreenKeyboard on '" + GetSceneObject().Name() +
                                   "' opened no keyboard: " + why);
}

void NetTouchScreenKeyboard::Update() {
    if (keyboard == 0) return;
    auto& slot = GetEngine().GetServices().screenKeyboard;
    // With the keyboard service gone there is nothing to close, so only the handle is dropped.
    if (!slot.Wired()) {
        keyboard = 0;
        return;
    }
    IScreenKeyboard& kb = slot.Get();
    const ScreenKeyboardStatus status = kb.Status(keyboard);
    if (status == ScreenKeyboardStatus::Canceled || status == ScreenKeyboardStatus::Closed) {
        Forget();
        return;
    }
    Text* label = txtTitle.Get();
    if (status != ScreenKeyboardStatus::Done || !label) return;
    // The entry keeps at most `size` characters, and no more than it asked the keyboard for. The limit itself
    // stays: a short entry does not lower it for the entries after.
    const int32_t n = length_ > 0 ? std::min(size, length_) : size;
    // Read before Forget gives up the handle. With size 20, a length of 8 keeps 8 characters,
    // while 30 or 0 keeps 20.
    label->SetText(FirstCharacters(kb.Text(keyboard), n));
    Forget();
    // Runs last, with the entry already forgotten, so a handler can call OnKeyboard again without
    // its new entry being closed here.
    if (!results.Empty()) results(label->GetText());
}

// An entry still open would otherwise outlast the component that polls it.
void NetTouchScreenKeyboard::OnDestroy() { Forget(); }

void NetTouchScreenKeyboard::Forget() {
    if (keyboard == 0) return;
    auto& slot = GetEngine().GetServices().screenKeyboard;
    if (slot.Wired()) slot.Get().Close(keyboard);
    keyboard = 0;
}

void NetTouchScreenKeyboard::Register(ComponentRegistry& registry) {
    using K = NetTouchScreenKeyboard;
    registry.Register<K>(Fields<K>().Reference<&K::txtTitle>("txtTitle").Field<&K::size>("size"));
}

} // namespace lumbera
