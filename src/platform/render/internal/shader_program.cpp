/*
 * Compiles and links a vertex and fragment shader pair into one GL program and sets its uniforms.
 * Build must succeed before Location can find anything, and Use must come before the Set calls,
 * since they write to whichever program is current.
 */
#include "platform/render/internal/shader_program.h"

#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/log.h"

namespace platform {
namespace {

constexpr const char* kVersionLine = "#version 330 core\n";

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // Holds at least one zero byte, so an empty log still yields a valid empty string.
    std::vector<char> text(size_t(length > 1 ? length : 1), '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, GLsizei(text.size()), nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, GLsizei(text.size()), nullptr, text.data());
    }
    return text.data();
}

GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    // GLSL wants #version ahead of all other code, so it is passed as the first part and the
    // sources must not carry their own.
    const char* parts[] = {kVersionLine, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("Renderer: " + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                   " shader does not compile: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const std::string& name, const char* vertexSource,
                          const char* fragmentSource) {
    GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    // The fragment shader is not compiled once the vertex shader has failed.
    GLuint fragment = vertex ? Compile(name, GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // GL only marks attached shaders for deletion, so they live on until the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("Renderer: " + name + " program does not link: " + InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    // The old program is replaced only after a successful link, so a failed rebuild leaves it
    // usable. Locations fetched from the old program must be looked up again.
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

void ShaderProgram::Use() const {
    glUseProgram(program_);
}

int ShaderProgram::Location(const char* uniform) const {
    return program_ ? glGetUniformLocation(program_, uniform) : -1;
}

void ShaderProgram::Set(int location, int value) {
    glUniform1i(location, value);
}
void ShaderProgram::Set(int location, float value) {
    glUniform1f(location, value);
}
void ShaderProgram::Set(int location, glm::vec2 value) {
    glUniform2fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, glm::vec3 value) {
    glUniform3fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, glm::vec4 value) {
    glUniform4fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat3& value) {
    // GL_FALSE means no transposing, because glm stores matrices by column as GL expects.
    glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat4& value) {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace platform
