#pragma once

#include "backends/GlContext.h"

#include <EGL/egl.h>

#include <memory>
#include <string>

namespace lumbera {

// An OpenGL ES 3 context on EGL's surfaceless platform: no window, no display server; drawing goes to
// framebuffer objects only. Made current on the calling thread when opened.
class EglHeadlessContext : public GlContext {
public:
    // Null, with one line saying which step failed and why, when there is no such context here.
    static std::unique_ptr<EglHeadlessContext> Open(std::string& why);
    // Owns both: the context is destroyed with this object.
    EglHeadlessContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~EglHeadlessContext() override;
    EglHeadlessContext(const EglHeadlessContext&) = delete;
    EglHeadlessContext& operator=(const EglHeadlessContext&) = delete;

    bool MakeCurrent() const override;

private:
    EGLDisplay display_;
    EGLContext context_;
};

} // namespace lumbera
