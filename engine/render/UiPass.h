#pragma once
// Draws the UI's draw list (UI.h) over the 3D world with OpenGL: images
// (colour, picture, horizontal / vertical / radial fill, button tints),
// sliders (track, fill, handle) and texts (SDL2_ttf, rich-text runs,
// wrapping, alignment), clipped to scroll panels. Quads that share a picture
// and a clip go out in one draw call. Text pictures are cached by font and
// string and dropped when unused for a while. Needs a current GL context.
#include "engine/render/GlProgram.h"
#include "engine/render/GlTexture.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/UI.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ish {

class FontLibrary;
class TextureLibrary;

class UiPass {
public:
    UiPass(TextureLibrary& textures, FontLibrary& fonts, bool gles);
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // Draws the items, back to front, over a drawable area of `viewport`
    // pixels. Writes each text's measured height back to it. Returns the draw
    // calls made.
    int draw(const std::vector<UIDrawItem>& items, glm::ivec2 viewport);
    [[nodiscard]] std::size_t cached_texts() const { return texts_.size(); }

private:
    struct Vertex {
        glm::vec2 position;  // window pixels
        glm::vec2 uv;
        glm::vec4 colour;
        glm::vec2 local;     // 0..1 across the image's rectangle (radial fill)
        glm::vec4 fill;      // radial on (1) / off (0), amount, start angle, direction (+1 clockwise)
    };
    struct Batch {
        unsigned int texture = 0;
        bool clipped = false;
        ScreenRect clip;
        std::size_t first = 0;
        std::size_t count = 0;
        bool radial = false;  // a radial fill: drawn with radial_program_
    };
    struct CachedText {
        GlTexture texture;
        glm::vec2 size{0.0f};
        uint64_t used = 0;
    };

    void quad(const ScreenRect& rect, const ScreenRect& uv, const glm::vec4& colour, unsigned int texture,
              const UIDrawItem& item, const glm::vec4& fill = glm::vec4(0.0f), const ScreenRect* local = nullptr);
    void draw_image(const UIDrawItem& item);
    void draw_slider(const UIDrawItem& item);
    void draw_text(const UIDrawItem& item);
    const CachedText* text_picture(TTF_Font* font, const std::string& text);

    TextureLibrary& textures_;
    FontLibrary& fonts_;
    GlProgram program_, radial_program_;
    unsigned int vao_ = 0;
    unsigned int vbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::map<std::pair<TTF_Font*, std::string>, std::unique_ptr<CachedText>> texts_;
    uint64_t frame_ = 0;
};

}  // namespace ish
