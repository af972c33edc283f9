/*
 * Turns a list of UI items into textured triangles and draws them in list order with alpha
 * blending. draw empties the vertex and batch lists, lets each item's image, slider and text
 * append to them through quad, then uploads the vertices together and makes one draw call per
 * batch. quad only ever extends the last batch, so the painting order survives the batching. Text
 * pictures outlive the frame in texts_, stamped with the frame number that later decides when they
 * are dropped.
 */
#include "engine/render/UiPass.h"

#include "engine/render/FontLibrary.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/RichText.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace ish {
namespace {

// With a buffer bound, glVertexAttribPointer reads its pointer argument as a byte offset, hence
// the cast.
const void* at(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

// Maps window pixels with y down to clip space with y up: on an 800 × 600 screen (0, 0) goes to
// (-1, 1) and (800, 600) to (1, -1).
constexpr std::string_view kVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_fill;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
out vec2 v_local;
out vec4 v_fill;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    v_local = a_local;
    v_fill = a_fill;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// Most of the UI is plain quads; only radial fills (cooldown wedges) need
// the angle test. They get a program of their own, so the full-screen panels
// do not pay for an arc tangent per pixel (a software rasteriser runs both
// sides of a per-pixel branch).
constexpr std::string_view kFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_picture;
out vec4 o_colour;
void main() {
    o_colour = texture(u_picture, v_uv) * v_colour;
}
)";

// Example: start at the top (-90°), clockwise, amount 0.25. A pixel straight right of the centre
// has angle 0, so a is a quarter turn and it is just kept. Counter-clockwise the same pixel gets
// three quarters of a turn and is discarded.
constexpr std::string_view kRadialFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
in vec2 v_local;
in vec4 v_fill;
uniform sampler2D u_picture;
out vec4 o_colour;
void main() {
    // Radial fill: keep the wedge from the start direction, sweeping
    // clockwise on screen (y down) or the other way, up to the amount.
    vec2 d = v_local - vec2(0.5);
    float a = atan(d.y, d.x) - v_fill.z;
    a = mod(a, 6.28318531);
    if (v_fill.w < 0.0) a = mod(6.28318531 - a, 6.28318531);
    if (a > v_fill.y * 6.28318531) discard;
    o_colour = texture(u_picture, v_uv) * v_colour;
}
)";

float start_angle(FillOrigin origin) {
    // Screen angles with y down: right 0, bottom +90°, left 180°, top -90°.
    constexpr float pi = std::numbers::pi_v<float>;
    switch (origin) {
        case FillOrigin::Right: return 0.0f;
        case FillOrigin::Bottom: return 0.5f * pi;
        case FillOrigin::Left: return pi;
        case FillOrigin::Top:
        case FillOrigin::Default: return -0.5f * pi;
    }
    // An origin value the switch does not name also starts at the top.
    return -0.5f * pi;
}

// `rect` shrunk to the picture's proportions, centred.
ScreenRect fit_aspect(const ScreenRect& rect, float picture_aspect) {
    // A zero aspect would otherwise be divided by below.
    if (picture_aspect <= 0.0f || rect.empty()) return rect;
    const glm::vec2 size = rect.size();
    glm::vec2 fitted = size;
    // For a square picture, a 200 × 100 box has ratio 2 > 1, so the width drops to 100; in a 100 ×
    // 200 box the height does.
    if (size.x / size.y > picture_aspect) {
        fitted.x = size.y * picture_aspect;
    } else {
        fitted.y = size.x / picture_aspect;
    }
    const glm::vec2 min = rect.centre() - fitted * 0.5f;
    return {min, min + fitted};
}

// True for an empty string as well; tabs do not count as blanks.
bool only_blanks(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

UiPass::UiPass(TextureLibrary& textures, FontLibrary& fonts, bool gles)
    : textures_(textures),
      fonts_(fonts),
      program_("ui", kVertex, kFragment, gles),
      radial_program_("ui radial fill", kVertex, kRadialFragment, gles) {
    // glUniform1i sets the program in use, so each is bound first. The value stays with the
    // program, so draw need not set it again; it only has to bind pictures to unit 0.
    for (const GlProgram* p : {&program_, &radial_program_}) {
        p->use();
        glUniform1i(p->uniform("u_picture"), 0);
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // Must be bound before the pointer calls below, as each of them records the current buffer in
    // the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Indices 0 to 4 and the component counts must match the layout locations in kVertex and the
    // fields of Vertex; change all three together.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, fill)));
    glBindVertexArray(0);
}

// Deletes GL objects, so the context must still be current.
UiPass::~UiPass() {
    texts_.clear();
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

// Appends one rectangle as two triangles, or nothing when it is empty, fully transparent or
// outside the item's clip. fill.x chooses the program: above 0.5 the quad goes to the radial one.
void UiPass::quad(const ScreenRect& rect, const ScreenRect& uv, const glm::vec4& colour, unsigned int texture,
                  const UIDrawItem& item, const glm::vec4& fill, const ScreenRect* local) {
    if (rect.empty() || colour.a <= 0.0f) return;
    if (item.clipped && rect.intersect(item.clip).empty()) return;
    const bool radial = fill.x > 0.5f;
    // Only the last batch is compared: joining an earlier one would paint this quad beneath those
    // queued in between. Textures A, B, A therefore make three batches. The clip rectangles matter
    // only when both are clipped.
    const bool same = !batches_.empty() && batches_.back().texture == texture && batches_.back().clipped == item.clipped &&
                      (!item.clipped || batches_.back().clip == item.clip) && batches_.back().radial == radial;
    // The batch starts at the current vertex count, so it has to be opened before this quad's
    // vertices are inserted.
    if (!same) batches_.push_back({texture, item.clipped, item.clip, vertices_.size(), 0, radial});
    // Local coordinates of the corners inside the rectangle the fill refers to.
    const ScreenRect lr = local != nullptr ? *local : rect;
    auto local_of = [&](glm::vec2 p) {
        // The lower bound keeps a rectangle without extent from dividing by zero.
        const glm::vec2 s = glm::max(lr.size(), glm::vec2(1e-6f));
        return (p - lr.min) / s;
    };
    const glm::vec2 p00 = rect.min, p11 = rect.max, p10{rect.max.x, rect.min.y}, p01{rect.min.x, rect.max.y};
    const glm::vec2 t00 = uv.min, t11 = uv.max, t10{uv.max.x, uv.min.y}, t01{uv.min.x, uv.max.y};
    const Vertex v00{p00, t00, colour, local_of(p00), fill}, v10{p10, t10, colour, local_of(p10), fill},
        v11{p11, t11, colour, local_of(p11), fill}, v01{p01, t01, colour, local_of(p01), fill};
    // There is no index buffer, so the corners on the shared diagonal, v00 and v11, are written
    // twice.
    vertices_.insert(vertices_.end(), {v00, v10, v11, v00, v11, v01});
    batches_.back().count += 6;
}

// Settles colour, texture, rectangle and picture coordinates first, then emits nine quads for a
// sliced picture or one quad for the fill method.
void UiPass::draw_image(const UIDrawItem& item) {
    const Image& image = *item.image;
    glm::vec4 colour = image.colour;
    if (item.button != nullptr) colour *= item.button->tint();
    const GlTexture* picture = textures_.get(image.picture, true);
    // The shader multiplies texture and colour, so white leaves the image's plain colour when
    // there is no picture.
    const unsigned int texture = picture != nullptr ? picture->id() : textures_.white().id();
    ScreenRect rect = item.rect;
    if (picture != nullptr && image.preserve_aspect && picture->height() > 0) {
        rect = fit_aspect(rect, static_cast<float>(picture->width()) / static_cast<float>(picture->height()));
    }
    ScreenRect full_uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    // cover keeps the rectangle and changes the picture coordinates, whereas preserve_aspect
    // shrinks the rectangle; with both set, preserve_aspect wins.
    if (picture != nullptr && image.cover && !image.preserve_aspect && picture->height() > 0 && !rect.empty()) {
        full_uv = Image::cover_uv(rect.size().x / rect.size().y,
                                  static_cast<float>(picture->width()) / static_cast<float>(picture->height()));
    }
    // The share of the picture each border takes. Above 0.5 opposite borders would overlap, and a
    // NaN would pass through clamp, so it counts as no slicing.
    const float slice = std::isfinite(image.slice) ? std::clamp(image.slice, 0.0f, 0.5f) : 0.0f;
    // Border thickness on screen, at most half of either side so that opposite corners never
    // cross: slice_size 20 at scale 2 in a 100 × 60 rectangle gives min(40, 50, 30) = 30.
    const float edge = std::min({image.slice_size * item.scale, rect.width() * 0.5f, rect.height() * 0.5f});
    if (image.fill_method == FillMethod::None && picture != nullptr && slice > 0.0f && edge > 0.0f) {
        // Nine parts: corners whole, edges stretched one way, the middle both.
        const float xs[4] = {rect.min.x, rect.min.x + edge, rect.max.x - edge, rect.max.x};
        const float ys[4] = {rect.min.y, rect.min.y + edge, rect.max.y - edge, rect.max.y};
        // Serves columns and rows alike, since the slice is the same fraction both ways: 0.25 cuts
        // at 0, 0.25, 0.75 and 1.
        const float us[4] = {0.0f, slice, 1.0f - slice, 1.0f};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                quad({{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}}, {{us[col], us[row]}, {us[col + 1], us[row + 1]}},
                     colour, texture, item);
            }
        }
        return;
    }
    switch (image.fill_method) {
        case FillMethod::None:
            quad(rect, full_uv, colour, texture, item);
            break;
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
            const ScreenRect part = image.filled_rect(rect);
            if (part.empty()) break;
            const glm::vec2 size = glm::max(rect.size(), glm::vec2(1e-6f));
            const glm::vec2 uv_size = full_uv.size();
            // The part shows its own share of the picture, so a filling bar uncovers the picture
            // instead of squeezing it. With the whole picture on x 100 to 300, a part from 100 to
            // 150 gets u from 0 to 0.25.
            const ScreenRect uv{full_uv.min + (part.min - rect.min) / size * uv_size,
                                full_uv.min + (part.max - rect.min) / size * uv_size};
            quad(part, uv, colour, texture, item);
            break;
        }
        case FillMethod::Radial: {
            const float amount = image.fill_amount();
            // The shader discards only angles greater than the amount, so at zero the pixels
            // exactly on the start direction would still show.
            if (amount <= 0.0f) break;
            // A full amount switches the radial flag off: nothing would be cut away, and the quad
            // can then share a batch with plain ones.
            const glm::vec4 fill(amount >= 1.0f ? 0.0f : 1.0f, amount, start_angle(image.effective_origin()),
                                 image.clockwise ? 1.0f : -1.0f);
            quad(rect, full_uv, colour, texture, item, fill);
            break;
        }
    }
}

// Queues track, fill and handle in that order, each over the one before. All three use the white
// texture, so they can share one batch.
void UiPass::draw_slider(const UIDrawItem& item) {
    const Slider& s = *item.slider;
    const unsigned int white = textures_.white().id();
    const ScreenRect full_uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    const ScreenRect& r = item.rect;
    quad(r, full_uv, s.colour, white, item);
    const float t = std::clamp(s.normalized_value(), 0.0f, 1.0f);
    ScreenRect fill = r;
    float along = 0.0f;  // the value's position on screen, along the track
    switch (s.direction) {
        case SliderDirection::LeftToRight:
            fill.max.x = r.min.x + r.width() * t;
            along = fill.max.x;
            break;
        case SliderDirection::RightToLeft:
            fill.min.x = r.max.x - r.width() * t;
            along = fill.min.x;
            break;
        // Screen y grows downwards, so the fill's top edge moves: on a track from y 100 to 300, t
        // = 0.25 fills 250 to 300 and puts the handle at 250.
        case SliderDirection::BottomToTop:
            fill.min.y = r.max.y - r.height() * t;
            along = fill.min.y;
            break;
        case SliderDirection::TopToBottom:
            fill.max.y = r.min.y + r.height() * t;
            along = fill.max.y;
            break;
    }
    quad(fill, full_uv, s.fill_colour, white, item);
    if (s.handle_size > 0.0f) {
        // handle_size is in canvas units along the track. The handle is centred on the value, so
        // at either end half of it sticks out past the track.
        const float half = 0.5f * s.handle_size * item.scale;
        const bool horizontal = s.direction == SliderDirection::LeftToRight || s.direction == SliderDirection::RightToLeft;
        ScreenRect handle = r;
        if (horizontal) {
            handle.min.x = along - half;
            handle.max.x = along + half;
            // Across the track the handle overhangs by a quarter on each side: a track 20 pixels
            // high gets a handle 30 high.
            handle.min.y -= r.height() * 0.25f;
            handle.max.y += r.height() * 0.25f;
        } else {
            handle.min.y = along - half;
            handle.max.y = along + half;
            handle.min.x -= r.width() * 0.25f;
            handle.max.x += r.width() * 0.25f;
        }
        quad(handle, full_uv, s.handle_colour, white, item);
    }
}

// Returns the cached picture of a string in a font, rendering it on first use. The pointer is
// owned by texts_ and holds until draw's clean-up, which spares pictures stamped in the current
// frame. A failed rendering returns nullptr and is not cached, so it is tried again the next time.
const UiPass::CachedText* UiPass::text_picture(TTF_Font* font, const std::string& text) {
    auto key = std::make_pair(font, text);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second->used = frame_;
        return it->second.get();
    }
    // Rendered white because the vertex colour tints it later, so one picture serves a string in
    // every colour.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return nullptr;
    // On little-endian machines this packed format lies in memory as the bytes R, G, B, A.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) return nullptr;
    Bitmap bitmap;
    bitmap.width = rgba->w;
    bitmap.height = rgba->h;
    bitmap.pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row: a surface's pitch may be larger than width × 4, while the bitmap's rows
    // are packed without gaps.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(bitmap.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    auto cached = std::make_unique<CachedText>();
    TextureOptions options;
    options.repeat = false;
    options.mipmaps = false;
    cached->texture = GlTexture(bitmap, options);
    cached->size = {static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)};
    cached->used = frame_;
    return texts_.emplace(std::move(key), std::move(cached)).first->second.get();
}

void UiPass::draw_text(const UIDrawItem& item) {
    Text& text = *item.text;
    // The scale is divided by below, so zero or less is taken as 1.
    const float scale = item.scale > 0.0f ? item.scale : 1.0f;
    const TextBlock block = TextLayout::lay_out(text, fonts_, item.rect.size(), scale);
    // Layout works in pixels, the text keeps canvas units: a block 48 pixels high at scale 2 is
    // stored as 24.
    text.set_measured_height(block.size.y / scale);
    const ScreenRect full_uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const TextPiece& piece : block.pieces) {
        // Blanks show nothing, so they get no texture or quad; the other pieces already have their
        // positions from the layout.
        if (only_blanks(piece.text)) continue;
        const CachedText* picture = text_picture(piece.font, piece.text);
        if (picture == nullptr) continue;
        // Whole pixels let the picture's texels land exactly on screen pixels; a fractional
        // position would blur the letters.
        const glm::vec2 min = glm::round(item.rect.min + piece.position);
        quad({min, min + picture->size}, full_uv, piece.colour, picture->texture.id(), item);
    }
}

int UiPass::draw(const std::vector<UIDrawItem>& items, glm::ivec2 viewport) {
    // Raised before any text is looked up, so that pictures used now carry this frame's number.
    ++frame_;
    vertices_.clear();
    batches_.clear();
    for (const UIDrawItem& item : items) {
        if (item.image != nullptr) draw_image(item);
        if (item.slider != nullptr) draw_slider(item);
        if (item.text != nullptr) draw_text(item);
    }
    int calls = 0;
    if (!vertices_.empty()) {
        glViewport(0, 0, viewport.x, viewport.y);
        // The list order alone decides what covers what, and the world's depth values stay
        // untouched.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // quad's triangles run clockwise on screen, which GL by default takes for back faces.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha uses GL_ONE for the source so that coverage adds up: 0.5 over 0.5 gives 0.75,
        // where GL_SRC_ALPHA would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The plain program comes last so that it is the one in use when the batch loop starts, as
        // radial = false assumes.
        for (const GlProgram* p : {&radial_program_, &program_}) {
            p->use();
            glUniform2f(p->uniform("u_screen"), static_cast<float>(viewport.x), static_cast<float>(viewport.y));
        }
        bool radial = false;
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const Batch& b : batches_) {
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                const int x = static_cast<int>(std::floor(b.clip.min.x));
                // glScissor counts y from the bottom, the clip from the top: with a viewport 600
                // high, a clip ending at y 500 starts at 100.
                const int y = static_cast<int>(std::floor(static_cast<float>(viewport.y) - b.clip.max.y));
                const int w = static_cast<int>(std::ceil(b.clip.width()));
                const int h = static_cast<int>(std::ceil(b.clip.height()));
                // A negative size is a GL error and would leave the previous scissor in force;
                // zero draws nothing.
                glScissor(x, y, std::max(w, 0), std::max(h, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            if (b.radial != radial) {
                radial = b.radial;
                (radial ? radial_program_ : program_).use();
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++calls;
        }
        // Put back for what is drawn next. Depth writes matter even to glClear, which leaves the
        // depth buffer alone while they are off.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glBindVertexArray(0);
    }
    // Text pictures unused for ten seconds at 60 fps go.
    if (frame_ % 120 == 0) {
        // Swept only every 120 frames, so a picture goes 601 to 720 frames after its last use.
        // erase returns the next entry, which is why the loop header does not advance.
        for (auto it = texts_.begin(); it != texts_.end();) {
            it = frame_ - it->second->used > 600 ? texts_.erase(it) : std::next(it);
        }
    }
    return calls;
}

}  // namespace ish
