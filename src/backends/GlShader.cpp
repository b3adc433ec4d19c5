/*
 * Builds a shader program from vertex and fragment source in one constructor call. CompileStage
 * compiles each stage and the constructor links them; on a compile or link failure the log goes to
 * why, the objects made so far are deleted and program_ stays 0, which Valid reports. The GL
 * context must be current for construction and destruction alike.
 */
#include "backends/GlShader.h"

#include <vector>

namespace lumbera {
namespace {

// The stage's object, or 0 with its log in why.
GLuint CompileStage(GLenum stage, const char* source, std::string& why) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, zeroed, so data() is a terminated string even when the driver reports no
    // log.
    std::vector<char> log(size_t(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    why = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile: " + log.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlShader::GlShader(const char* vertexSource, const char* fragmentSource, std::string& why) {
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, why);
    if (!vertex) return;
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, why);
    if (!fragment) {
        glDeleteShader(vertex);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The linked program no longer needs the stage objects; while attached they are only marked,
    // and go when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
        program_ = program;
        return;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(size_t(length > 0 ? length : 1));
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    why = std::string("shader program does not link: ") + log.data();
    glDeleteProgram(program);
}

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

} // namespace lumbera
