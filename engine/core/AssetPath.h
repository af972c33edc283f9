#pragma once
// A field that names a file below the read-only asset folder ("startup/
// UserSplash.jpg", a picture, a font file). It reads and compares as the
// string it holds; what a scene or prefab file writes into it must stay
// inside the asset folder (AssetName.h: relative, no "..", no backslash, no
// control character), else the load stops with "<file>: <place>: ...".
// Code may still set any path (tests draw pictures from a temporary folder).
#include "engine/core/FieldTraits.h"

#include <string>
#include <utility>

namespace ish {

struct AssetPath : std::string {
    using std::string::string;
    AssetPath() = default;
    AssetPath(std::string text) : std::string(std::move(text)) {}  // NOLINT: reads as a string
};

// Its scene-file form is in AssetPathField.h.
template <>
struct FieldTraits<AssetPath>;

}  // namespace ish
