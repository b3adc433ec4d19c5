#pragma once

#include "platform_if/ScreenKeyboard.h"

#include <string>
#include <string_view>

namespace lumbera {

// The on-screen keyboard of a desktop run: the window's typed text fills the open entry, Return confirms it,
// Escape dismisses it and Backspace takes its last character back. The entry keeps to its character limit.
class DesktopScreenKeyboard : public IScreenKeyboard {
public:
    uint64_t Open(const ScreenKeyboardRequest& request, std::string& why) noexcept override;
    ScreenKeyboardStatus Status(uint64_t entry) const noexcept override;
    std::string Text(uint64_t entry) const noexcept override;
    void Close(uint64_t entry) noexcept override;

    // Whether an entry takes the window's typing now.
    bool Visible() const { return entry_ != 0 && status_ == ScreenKeyboardStatus::Visible; }
    const std::string& Title() const { return title_; }
    // Typed text (UTF-8), kept to the limit; nothing when no entry is visible.
    void Type(std::string_view utf8);
    void Backspace();
    void Submit();
    void Cancel();

private:
    uint64_t lastId_ = 0;
    uint64_t entry_ = 0; // 0: none
    ScreenKeyboardStatus status_ = ScreenKeyboardStatus::Closed;
    std::string title_;
    std::string text_;
    int limit_ = 0;
    int characters_ = 0;
};

} // namespace lumbera
