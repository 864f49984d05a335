#pragma once

#include <string>

#include <glm/glm.hpp>

namespace platform {

/// A linked GLSL program. Internal to the renderer.
class ShaderProgram {
  public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; false (with the compiler's log in the engine log) on failure.
    /// The sources are given without the `#version` line, which is added here.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void Use() const;
    /// The location of a uniform, -1 when the program has none by that name (setting -1 is a
    /// harmless no-op in GL). Look locations up once, not per draw.
    int Location(const char* uniform) const;

    static void Set(int location, int value);
    static void Set(int location, float value);
    static void Set(int location, glm::vec2 value);
    static void Set(int location, glm::vec3 value);
    static void Set(int location, glm::vec4 value);
    static void Set(int location, const glm::mat3& value);
    static void Set(int location, const glm::mat4& value);

  private:
    unsigned program_ = 0;
};

}  // namespace platform
