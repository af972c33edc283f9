/*
 * Turns a picture's name into a GPU texture, making it once per wrap mode. A lookup by key comes
 * first, then a built-in maker or an image file, then the upload, and the outcome is stored even
 * when it failed. The map owns the textures, and callers get plain pointers to them.
 */
#include "engine/render/TextureLibrary.h"

#include "engine/files/Printable.h"
#include "engine/log/Log.h"
#include "engine/render/PictureMakers.h"

namespace ish {

const GlTexture* TextureLibrary::get(std::string_view picture, bool clamp) {
    if (picture.empty()) return nullptr;
    std::string key(picture);
    // One picture may be wanted both ways, so each mode has its own entry: "a.png" becomes
    // "a.png|clamp" or "a.png|repeat".
    key += clamp ? "|clamp" : "|repeat";
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    std::string error;
    Bitmap image;
    if (const PictureMaker* maker = find_picture_maker(picture)) {
        image = (*maker)();
        if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
            image = Bitmap{};
            error = "its maker drew no pixels";
        }
    } else {
        const std::filesystem::path path(picture);
        const std::filesystem::path file = path.is_absolute() ? path : asset_dir_ / path;
        image = Bitmap::load(file, &error);
    }
    std::unique_ptr<GlTexture> texture;
    if (image.empty()) {
        logf("Renderer: picture {} cannot be read ({}); drawn without it", quote(picture), printable(error, 300));
    } else {
        TextureOptions options;
        options.repeat = !clamp;
        options.mipmaps = !clamp;
        texture = std::make_unique<GlTexture>(image, options);
    }
    // Taken before the move below, which leaves texture null.
    const GlTexture* out = texture.get();
    // A null texture is stored too, so a failed picture is not tried or logged again.
    textures_.emplace(std::move(key), std::move(texture));
    return out;
}

const GlTexture& TextureLibrary::white() {
    if (!white_) {
        Bitmap one;
        one.width = 1;
        one.height = 1;
        one.pixels = {255, 255, 255, 255};
        TextureOptions options;
        options.mipmaps = false;
        white_ = std::make_unique<GlTexture>(one, options);
    }
    return *white_;
}

}  // namespace ish
