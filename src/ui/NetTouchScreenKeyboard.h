#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "script/binding/Handler.h"

#include <cstdint>
#include <string>

namespace lumbera {

class ComponentRegistry;
class Text;

// Text entry through the device's on-screen keyboard (the engine's wired one): when the player confirms, the
// label gets the typed text cut to `size` characters (and to the entry's length) and `results` gets the
// label's text. A dismissed entry is forgotten and changes nothing.
class NetTouchScreenKeyboard : public Component {
    LUMBERA_TYPE(NetTouchScreenKeyboard, Component)
public:
    using Component::Component;
    using Results = script::Handler<void(std::string)>;

    // Opens the keyboard with content as its text for an entry of at most length characters (0 or less: only
    // `size` limits it); an entry still open is replaced. Without a keyboard to open it logs why and opens nothing.
    void OnKeyboard(const std::string& title, const std::string& content, int32_t length, bool successful);
    void Update() override;
    void OnDestroy() override;

    // Whether an entry is open.
    bool HasKeyboard() const { return keyboard != 0; }

    uint64_t keyboard = 0; // the open entry of the keyboard; 0 when none
    Ref<Text> txtTitle;
    Results results;
    int32_t size = 20; // most characters an entry keeps

    std::string title;
    bool successful = false;

    static void Register(ComponentRegistry& registry);

private:
    void Forget();

    int32_t length_ = 0;
};

} // namespace lumbera
