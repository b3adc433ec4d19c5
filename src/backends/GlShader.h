#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace lumbera {

// A linked GLSL ES program; deleted with this object. Needs the context it was made in to be current.
class GlShader {
public:
    // An invalid shader, with the compile or link log in why, when the sources do not build.
    GlShader(const char* vertexSource, const char* fragmentSource, std::string& why);
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    bool Valid() const { return program_ != 0; }
    GLuint Program() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

} // namespace lumbera
