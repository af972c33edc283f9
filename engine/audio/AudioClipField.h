#pragma once
// The scene-file form of sound fields (a clip's name or null), for the .cpp
// files that register AudioClipPtr fields.
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

#include <nlohmann/json.hpp>

namespace ish {

template <>
struct FieldTraits<AudioClipPtr> {
    static const char* kind() { return "sound"; }
    static void load(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const AudioClipPtr& v);
    static void remap(AudioClipPtr&, const CloneMap&) {}
};

}  // namespace ish
