/*
 * Builds a GL program from two shader bodies and caches its uniform locations. The constructor
 * prefixes both bodies with the same header, compiles and links them, and either leaves a usable
 * id or throws after releasing what it created.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <stdexcept>
#include <utility>

namespace ish {
namespace {

std::string header(bool gles) {
    // The version line has to come first in the source. GLSL ES sets no default precision for
    // floats in fragment shaders or for shadow samplers, so they are declared here.
    if (gles) {
        return "#version 300 es\n"
               "precision highp float;\n"
               "precision highp int;\n"
               "precision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    }
    return "#version 330 core\n";
}

GLuint compile(GLenum kind, std::string_view name, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // GL's length includes the closing zero; at least one character is kept even when there is
        // no log.
        std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error("shader \"" + std::string(name) + "\" (" +
                                 (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(std::string_view name, std::string_view vertex_body, std::string_view fragment_body, bool gles) {
    const std::string head = header(gles);
    const GLuint vs = compile(GL_VERTEX_SHADER, name, head + std::string(vertex_body));
    GLuint fs = 0;
    // A constructor that throws gets no destructor call, so the vertex shader must be deleted
    // here.
    try {
        fs = compile(GL_FRAGMENT_SHADER, name, head + std::string(fragment_body));
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        // The log is read first, since deleting the program discards it.
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error("shader \"" + std::string(name) + "\" does not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (id_ != 0) glDeleteProgram(id_);
}

// The cache moves with the id, because locations belong to one linked program.
GlProgram::GlProgram(GlProgram&& other) noexcept
    : id_(std::exchange(other.id_, 0)), uniforms_(std::move(other.uniforms_)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) glDeleteProgram(id_);
        id_ = std::exchange(other.id_, 0);
        uniforms_ = std::move(other.uniforms_);
    }
    return *this;
}

void GlProgram::use() const { glUseProgram(id_); }

int GlProgram::uniform(const char* name) const {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const int location = glGetUniformLocation(id_, name);
    // A result of -1 is cached too, so an absent uniform is looked up only once.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace ish
