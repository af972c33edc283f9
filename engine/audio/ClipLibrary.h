#pragma once
// The clips of the game, cached by name. A name is looked up once: in the
// sounds folder as <name>.wav, else <name>.json (a synthesised definition,
// ClipSynth.h); the clip (or the reason it could not be made) is kept, so a
// sound used by many objects is read and synthesised once.
//
// Names are plain file names without an extension: letters, digits, blanks,
// '_', '-', '.', '(' and ')' — no folder separators, nothing starting with '.'.
// Anything else is refused, so a name written in a scene cannot reach files
// outside the sounds folder.
#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ish {

class ClipLibrary {
public:
    explicit ClipLibrary(std::filesystem::path sounds_dir);

    // The clip called `name`, or nullptr with `error` set.
    [[nodiscard]] AudioClipPtr find(std::string_view name, std::string& error);
    // Adds (or replaces) a clip made in code; later look-ups of its name find it.
    void add(AudioClipPtr clip);
    // Forgets every cached clip and failure (clips already held stay valid).
    void clear() { cache_.clear(); }
    [[nodiscard]] std::size_t size() const { return cache_.size(); }
    [[nodiscard]] const std::filesystem::path& folder() const { return dir_; }

    [[nodiscard]] static bool is_valid_name(std::string_view name);

private:
    struct Entry {
        AudioClipPtr clip;
        std::string error;
    };
    Entry load(const std::string& name) const;

    std::filesystem::path dir_;
    std::unordered_map<std::string, Entry> cache_;
};

}  // namespace ish
