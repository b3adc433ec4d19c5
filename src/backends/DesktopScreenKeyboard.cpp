/*
 * Holds one text entry at a time under an id that grows with each Open. Type and Backspace change
 * it while it is visible; Submit and Cancel end the typing but leave the text readable until Close
 * or the next Open. An outdated id reads as closed and empty.
 */
#include "backends/DesktopScreenKeyboard.h"

#include "base/Utf8.h"

namespace lumbera {

uint64_t DesktopScreenKeyboard::Open(const ScreenKeyboardRequest& request, std::string&) noexcept {
    try {
        entry_ = ++lastId_;
        status_ = ScreenKeyboardStatus::Visible;
        title_ = request.title;
        limit_ = request.characterLimit > 0 ? request.characterLimit : 0;
        text_.clear();
        characters_ = 0;
        // Has to follow the lines above: Type does nothing unless the entry is visible, and cuts
        // the initial text to limit_.
        Type(request.text);
        return entry_;
    } catch (...) {
        // Only memory can run out here; the entry is dropped rather than half made.
        entry_ = 0;
        status_ = ScreenKeyboardStatus::Closed;
        return 0;
    }
}

ScreenKeyboardStatus DesktopScreenKeyboard::Status(uint64_t entry) const noexcept {
    return entry != 0 && entry == entry_ ? status_ : ScreenKeyboardStatus::Closed;
}

std::string DesktopScreenKeyboard::Text(uint64_t entry) const noexcept {
    try {
        return entry != 0 && entry == entry_ ? text_ : std::string();
    } catch (...) {
        return {};
    }
}

void DesktopScreenKeyboard::Close(uint64_t entry) noexcept {
    if (entry == 0 || entry != entry_) return;
    entry_ = 0;
    status_ = ScreenKeyboardStatus::Closed;
}

void DesktopScreenKeyboard::Type(std::string_view utf8) {
    if (!Visible()) return;
    size_t at = 0;
    // The limit counts decoded characters, not bytes: with a limit of 2, "añb" is kept as "añ",
    // three bytes.
    while (at < utf8.size() && (limit_ == 0 || characters_ < limit_)) {
        AppendUtf8(text_, DecodeUtf8(utf8, at));
        ++characters_;
    }
}

void DesktopScreenKeyboard::Backspace() {
    if (!Visible() || text_.empty()) return;
    // Steps back to the first byte of the last character: in "añ" end moves from 2 to 1, leaving
    // "a".
    size_t end = text_.size() - 1;
    while (end > 0 && Utf8Continuation(static_cast<unsigned char>(text_[end]))) --end;
    text_.resize(end);
    --characters_;
}

void DesktopScreenKeyboard::Submit() {
    if (Visible()) status_ = ScreenKeyboardStatus::Done;
}

void DesktopScreenKeyboard::Cancel() {
    if (Visible()) status_ = ScreenKeyboardStatus::Canceled;
}

} // namespace lumbera
