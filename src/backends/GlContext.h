#pragma once

namespace lumbera {

// An OpenGL ES 3 context the drawing device draws with: headless (EGL, no surface) or a window's.
class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes this context the calling thread's current one (a no-op when it already is).
    virtual bool MakeCurrent() const = 0;
};

} // namespace lumbera
