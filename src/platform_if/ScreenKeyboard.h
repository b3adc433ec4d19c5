#pragma once

#include <cstdint>
#include <string>

namespace lumbera {

// Where one entry of the on-screen keyboard stands.
enum class ScreenKeyboardStatus {
    Closed,   // never opened, forgotten, or replaced by a later entry
    Visible,  // the player is typing
    Done,     // the player confirmed the text
    Canceled, // the player dismissed the keyboard
};

// What an entry asks the keyboard for: a title over it, the text it starts with and the most characters it
// takes (0: no limit).
struct ScreenKeyboardRequest {
    std::string title;
    std::string text;
    int characterLimit = 0;
};

// The device's on-screen keyboard. One entry shows at a time: opening another replaces the one before, which
// then reads as closed. Implementations throw nothing across this interface; a keyboard that cannot show says
// why.
class IScreenKeyboard {
public:
    virtual ~IScreenKeyboard() = default;
    // The new entry's id (never 0), or 0 with the reason in `why`.
    virtual uint64_t Open(const ScreenKeyboardRequest& request, std::string& why) noexcept = 0;
    // Closed for an id that is not the current entry.
    virtual ScreenKeyboardStatus Status(uint64_t entry) const noexcept = 0;
    // The entry's text as typed so far (UTF-8); empty for an id that is not the current entry.
    virtual std::string Text(uint64_t entry) const noexcept = 0;
    // Hides the entry and forgets it; nothing for an id that is not the current entry.
    virtual void Close(uint64_t entry) noexcept = 0;
};

} // namespace lumbera
