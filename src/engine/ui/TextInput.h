#pragma once

#include <functional>
#include <string>

namespace lumbera {

class Engine;

// Text typed on a keyboard (the desktop window's keys; later the on-screen keyboard), handed to the one
// receiver that takes it at the moment, such as the field being edited. Text while nothing takes it is dropped.
class TextInput {
public:
    static TextInput& Of(Engine& engine);

    using Receiver = std::function<void(const std::string& utf8)>;
    // Replaces the receiver; an empty one takes nothing.
    void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    bool HasReceiver() const { return bool(receiver_); }
    // Typed text, UTF-8.
    void Type(const std::string& utf8) {
        if (!receiver_ || utf8.empty()) return;
        const Receiver receiver = receiver_; // a receiver may hand over to another while it runs
        receiver(utf8);
    }

private:
    Receiver receiver_;
};

} // namespace lumbera
