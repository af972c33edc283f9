#pragma once
// A linked GLSL program. Shader sources are written once in the common subset
// of GLSL 3.30 core and GLSL ES 3.00; the version line (and, for ES, the
// default precisions) is put in front here, by the kind of context running.
// Needs a current GL context to build, use and destroy.
#include <string>
#include <string_view>
#include <unordered_map>

namespace ish {

class GlProgram {
public:
    GlProgram() = default;
    // Compiles and links; throws std::runtime_error with the compiler's log,
    // naming `name`, on failure.
    GlProgram(std::string_view name, std::string_view vertex_body, std::string_view fragment_body, bool gles);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const;
    // The location of a uniform (-1 when the program has none of that name; cached).
    [[nodiscard]] int uniform(const char* name) const;
    [[nodiscard]] unsigned int id() const { return id_; }
    [[nodiscard]] bool valid() const { return id_ != 0; }

private:
    unsigned int id_ = 0;
    mutable std::unordered_map<std::string, int> uniforms_;
};

}  // namespace ish
