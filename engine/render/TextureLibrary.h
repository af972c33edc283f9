#pragma once
// Pictures named by materials, UI images and the sky, made once by their
// maker (PictureMakers.h) or loaded once from the asset folder, and kept on
// the GPU while the renderer lives. A picture that cannot be read is
// reported once (naming the file and the reason) and drawn as if none were
// set. Needs a current GL context.
#include "engine/render/GlTexture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ish {

class TextureLibrary {
public:
    explicit TextureLibrary(std::filesystem::path asset_dir) : asset_dir_(std::move(asset_dir)) {}

    // The texture of `picture` (a path under the asset folder, or absolute),
    // or nullptr when it is empty or cannot be read. `clamp` textures (UI,
    // sky) do not repeat and have no mipmaps.
    [[nodiscard]] const GlTexture* get(std::string_view picture, bool clamp = false);
    // A 1 × 1 white texture.
    [[nodiscard]] const GlTexture& white();
    [[nodiscard]] std::size_t size() const { return textures_.size(); }

private:
    std::filesystem::path asset_dir_;
    std::map<std::string, std::unique_ptr<GlTexture>, std::less<>> textures_;  // nullptr: failed
    std::unique_ptr<GlTexture> white_;
};

}  // namespace ish
