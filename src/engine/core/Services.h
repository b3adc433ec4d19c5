#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace lumbera {

class IAudioOutput;
class ICrashReporter;
class IDeviceInfo;
class IFontEngine;
class IHostActivity;
class IHttpClient;
class IImageCodec;
class IQrEncoder;
class IScreenKeyboard;
class IScreenPixels;
class IWebSocketFactory;

// Reading a service that was never wired: a wiring mistake of the app or the test, never a state to run on.
class MissingServiceError : public std::logic_error {
public:
    explicit MissingServiceError(std::string_view service)
        : std::logic_error("No " + std::string(service) + " is wired into this engine") {}
};

// One backend of the services record. It holds the backend without owning it (the one who wires it keeps it
// alive for longer than the engine) or shares it.
template <class T> class ServiceSlot {
public:
    explicit ServiceSlot(const char* name) : name_(name) {}

    // Not owned: `backend` outlives the engine.
    void Wire(T& backend) { backend_ = std::shared_ptr<T>(std::shared_ptr<T>(), &backend); }
    void Wire(std::shared_ptr<T> backend) { backend_ = std::move(backend); }
    void Unwire() { backend_.reset(); }
    bool Wired() const { return backend_ != nullptr; }

    // Throws MissingServiceError naming the service when nothing is wired.
    T& Get() const {
        if (!backend_) throw MissingServiceError(name_);
        return *backend_;
    }
    // What a caller that reports failures as text says when nothing is wired.
    std::string MissingMessage() const { return MissingServiceError(name_).what(); }
    const char* Name() const { return name_; }

private:
    const char* name_;
    std::shared_ptr<T> backend_;
};

// What the engine is wired to: the backends outside (host activity, crash reports, HTTP, image codec, QR encoder; the
// drawn screen, WebSockets, device facts, audio output) and the records the layers above
// the engine set at start (paths, configuration, hooks). The app fills it at start, a test with real or fake
// parts. Nothing in it has an empty default: a read of something not wired throws MissingServiceError.
class Services {
public:
    ServiceSlot<IHostActivity> host{"host activity"};
    ServiceSlot<ICrashReporter> crashReporter{"crash reporter"};
    ServiceSlot<IHttpClient> http{"HTTP client"};
    ServiceSlot<const IImageCodec> imageCodec{"image codec"};
    ServiceSlot<const IQrEncoder> qrEncoder{"QR encoder"};
    ServiceSlot<const IFontEngine> fonts{"font engine"};
    // What the screen shows; absent when the run draws nothing (no OpenGL ES).
    ServiceSlot<IScreenPixels> screenPixels{"drawn screen"};
    // Makes the game servers' connections; their events reach the main-thread queue.
    ServiceSlot<IWebSocketFactory> webSockets{"WebSocket client"};
    // What the system says about the device: OS, model, addresses, network.
    ServiceSlot<const IDeviceInfo> device{"device information"};
    // Mixed audio: the device's, or a silent one when no device opens.
    ServiceSlot<IAudioOutput> audio{"audio output"};
    // The device's on-screen keyboard for text entries.
    ServiceSlot<IScreenKeyboard> screenKeyboard{"on-screen keyboard"};

    // Records of the layers above, one per type; T names itself for the error with
    // `static constexpr const char* kServiceName`. Set replaces the one before.
    template <class T> T& Set(T value) {
        auto holder = std::make_shared<T>(std::move(value));
        T& ref = *holder;
        records_[std::type_index(typeid(T))] = std::move(holder);
        return ref;
    }
    template <class T> T& Get() const {
        if (T* found = Find<T>()) return *found;
        throw MissingServiceError(T::kServiceName);
    }
    template <class T> T* Find() const {
        auto it = records_.find(std::type_index(typeid(T)));
        return it == records_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> records_;
};

// Whether T is a record of the services (it names itself), as opposed to a manager the engine makes.
template <class T>
concept ServiceRecord = requires {
    T::kServiceName;
};

} // namespace lumbera
