#pragma once

#include "platform_if/ScreenKeyboard.h"

#include <string>
#include <vector>

namespace lumbera::test {

// An on-screen keyboard the test plays the player of: it remembers what each entry asked for, and Finish or
// Dismiss ends the current entry with a text. It keeps no limit itself, so the caller's own limit shows.
class FakeScreenKeyboard : public IScreenKeyboard {
public:
    uint64_t Open(const ScreenKeyboardRequest& request, std::string& why) noexcept override {
        if (!refuse.empty()) {
            why = refuse;
            return 0;
        }
        requests.push_back(request);
        entry_ = ++lastId_;
        status_ = ScreenKeyboardStatus::Visible;
        text_ = request.text;
        return entry_;
    }
    ScreenKeyboardStatus Status(uint64_t entry) const noexcept override {
        return entry != 0 && entry == entry_ ? status_ : ScreenKeyboardStatus::Closed;
    }
    std::string Text(uint64_t entry) const noexcept override { return entry == entry_ ? text_ : std::string(); }
    void Close(uint64_t entry) noexcept override {
        if (entry != entry_) return;
        entry_ = 0;
        ++closed;
    }

    void Finish(const std::string& text) {
        text_ = text;
        status_ = ScreenKeyboardStatus::Done;
    }
    void Dismiss() { status_ = ScreenKeyboardStatus::Canceled; }
    bool Showing() const { return entry_ != 0; }

    std::vector<ScreenKeyboardRequest> requests;
    std::string refuse; // when set, no entry opens and this is why
    int closed = 0;

private:
    uint64_t lastId_ = 0;
    uint64_t entry_ = 0;
    ScreenKeyboardStatus status_ = ScreenKeyboardStatus::Closed;
    std::string text_;
};

} // namespace lumbera::test
