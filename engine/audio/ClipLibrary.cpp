/*
 * Finds clips by name and remembers the outcome, success or failure. find() answers from cache_
 * and calls load() only for a name it has not met; load() checks the name, then tries the WAV file
 * and after it the JSON definition. add() puts a clip made in code into the same cache, ahead of
 * any file of that name.
 */
#include "engine/audio/ClipLibrary.h"

#include "engine/audio/ClipSynth.h"
#include "engine/files/JsonFile.h"
#include "engine/files/Printable.h"

#include <cctype>
#include <system_error>

namespace ish {
namespace {

// A definition is a few lines of layers.
const JsonLimits kDefinitionLimits{std::size_t{1} << 20, 64, false};

}  // namespace

ClipLibrary::ClipLibrary(std::filesystem::path sounds_dir) : dir_(std::move(sounds_dir)) {}

bool ClipLibrary::is_valid_name(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.' || name.front() == ' ') return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == ' ' || c == '_' || c == '-' || c == '.' || c == '(' || c == ')') continue;
        return false;
    }
    return true;
}

AudioClipPtr ClipLibrary::find(std::string_view name, std::string& error) {
    const std::string key(name);
    auto it = cache_.find(key);
    // A failure is stored as well, so a file added or mended later goes unseen until clear() or an
    // add() of that name.
    if (it == cache_.end()) it = cache_.emplace(key, load(key)).first;
    if (it->second.clip == nullptr) error = it->second.error;
    return it->second.clip;
}

void ClipLibrary::add(AudioClipPtr clip) {
    if (clip == nullptr) return;
    cache_[clip->name()] = Entry{clip, {}};
}

ClipLibrary::Entry ClipLibrary::load(const std::string& name) const {
    Entry e;
    if (!is_valid_name(name)) {
        e.error = "sound " + quote(name) + ": not a valid sound name (letters, digits, blanks, _ - . ( ) only)";
        return e;
    }
    std::error_code ec;
    const std::filesystem::path wav = dir_ / (name + ".wav");
    const std::filesystem::path def = dir_ / (name + ".json");
    // The WAV wins when both files exist, and a broken WAV is reported without trying the
    // definition. With ec, exists() returns false on an error instead of throwing.
    if (std::filesystem::exists(wav, ec)) {
        e.clip = AudioClip::load_wav(wav, name, e.error);
        return e;
    }
    if (std::filesystem::exists(def, ec)) {
        nlohmann::json doc;
        try {
            doc = JsonFile::read(def, kDefinitionLimits);
        } catch (const JsonFileError& err) {
            e.error = err.what();
            return e;
        }
        e.clip = ClipSynth::build(doc, name, def.string(), e.error);
        return e;
    }
    e.error = "unknown sound \"" + name + "\" (no " + wav.string() + " or " + def.string() + ")";
    return e;
}

}  // namespace ish
