/*
 * Makes an OpenGL ES 3 context that needs no window or display server, on Mesa's surfaceless EGL
 * platform. Open works through display, initialisation, API, configuration and context, each step
 * needing the one before; the first to fail puts its reason in why and returns null. The object
 * then owns the context, but not the display.
 */
#include "backends/EglHeadlessContext.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <string_view>

namespace lumbera {
namespace {

bool HasExtension(const char* list, std::string_view name) {
    if (!list) return false;
    std::string_view all(list);
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(' ', at);
        if (end == std::string_view::npos) end = all.size();
        // Compares whole names; a plain substring search would also accept an extension whose
        // longer name merely contains this one.
        if (all.substr(at, end - at) == name) return true;
        at = end + 1;
    }
    return false;
}

std::string EglError(const char* step) {
    return std::string(step) + " failed (EGL error 0x" + [] {
        char hex[16];
        // eglGetError also resets the error, so this must run once, straight after the failed step
        // and before any other EGL call.
        std::snprintf(hex, sizeof hex, "%04X", unsigned(eglGetError()));
        return std::string(hex);
    }() + ")";
}

} // namespace

std::unique_ptr<EglHeadlessContext> EglHeadlessContext::Open(std::string& why) {
    const char* prefix = "headless OpenGL ES: ";
    // Without a display this asks for the client extensions. An EGL that lacks them returns null,
    // which HasExtension takes as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        why = std::string(prefix) + "EGL offers no surfaceless platform (EGL_MESA_platform_surfaceless); is Mesa's "
                                    "EGL (libegl-mesa0) installed?";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        why = std::string(prefix) + "EGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        why = prefix + EglError("eglGetPlatformDisplayEXT(surfaceless)");
        return nullptr;
    }
    // The display is the process's one surfaceless display, shared by every device; EGL does not count its
    // users, so it is initialised here (a no-op the second time) and never terminated, which would end the
    // contexts of the other devices.
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        why =
            prefix + EglError("eglInitialize(surfaceless display)") + "; is Mesa's driver (libgl1-mesa-dri) installed?";
        return nullptr;
    }
    // The binding belongs to the calling thread and decides which kind of context eglCreateContext
    // makes, so it has to come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        why = prefix + EglError("eglBindAPI(OpenGL ES)");
        return nullptr;
    }
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        // Surface type 0 is spelled out because EGL otherwise asks for window support, which a
        // surfaceless display may not offer.
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLint count = 0;
        // Finding no match still counts as success in EGL, hence the separate test of count.
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
            why = std::string(prefix) + "no EGL configuration renders OpenGL ES 3";
            return nullptr;
        }
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        why = prefix + EglError("eglCreateContext(OpenGL ES 3.0)");
        return nullptr;
    }
    // From here the object owns the context, so a failed MakeCurrent destroys it on return.
    auto made = std::make_unique<EglHeadlessContext>(display, context);
    if (!made->MakeCurrent()) {
        why = prefix + EglError("eglMakeCurrent(no surface)");
        return nullptr;
    }
    return made;
}

EglHeadlessContext::~EglHeadlessContext() {
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

bool EglHeadlessContext::MakeCurrent() const {
    if (eglGetCurrentContext() == context_) return true;
    // With no surface bound there is no default framebuffer to draw to; rendering needs a
    // framebuffer object.
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

} // namespace lumbera
