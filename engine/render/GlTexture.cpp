/*
 * Holds one RGBA8 texture, refilled as a whole by update, which also reapplies the filtering and
 * wrapping options chosen at construction.
 */
#include "engine/render/GlTexture.h"

#include <epoxy/gl.h>

#include <utility>

namespace ish {

GlTexture::GlTexture(const Bitmap& image, const TextureOptions& options) : options_(options) {
    glGenTextures(1, &id_);
    update(image);
}

void GlTexture::update(const Bitmap& image) {
    // Binds to whichever unit is active and leaves the texture bound there.
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    width_ = image.width;
    height_ = image.height;
    // With no pixels, GL allocates storage of the given size with undefined contents.
    const void* data = image.pixels.empty() ? nullptr : image.pixels.data();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    const GLint wrap = options_.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLint mag = options_.smooth ? GL_LINEAR : GL_NEAREST;
    // A mipmap filter on a texture without mipmaps would make it incomplete, so the plain filter
    // stays unless they are generated.
    GLint min = mag;
    if (options_.mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        min = options_.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
}

GlTexture::~GlTexture() {
    if (id_ != 0) glDeleteTextures(1, &id_);
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : id_(std::exchange(other.id_, 0)), width_(other.width_), height_(other.height_), options_(other.options_) {}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) glDeleteTextures(1, &id_);
        id_ = std::exchange(other.id_, 0);
        width_ = other.width_;
        height_ = other.height_;
        options_ = other.options_;
    }
    return *this;
}

void GlTexture::bind(int unit) const {
    // Unit 2 means GL_TEXTURE2. The unit stays active afterwards, so a following update binds
    // there.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace ish
