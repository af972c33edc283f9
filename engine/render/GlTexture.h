#pragma once
// A 2D texture on the GPU (RGBA8), made from a Bitmap. Needs a current GL context.
#include "engine/render/Bitmap.h"

namespace ish {

struct TextureOptions {
    bool repeat = true;    // else clamp to the edge
    bool mipmaps = true;   // trilinear when set
    bool smooth = true;    // linear filtering; else nearest
};

class GlTexture {
public:
    GlTexture() = default;
    GlTexture(const Bitmap& image, const TextureOptions& options);
    ~GlTexture();
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Replaces the pixels (same options); the size may change.
    void update(const Bitmap& image);
    void bind(int unit) const;
    [[nodiscard]] unsigned int id() const { return id_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] bool valid() const { return id_ != 0; }

private:
    unsigned int id_ = 0;
    int width_ = 0;
    int height_ = 0;
    TextureOptions options_;
};

}  // namespace ish
