#include "engine/files/JsonFile.h"

#include "engine/files/Printable.h"
#include "engine/files/ReadFile.h"

#include <fmt/format.h>

namespace ish {
namespace {

// "line L, column C" of the last byte the parser read, `read` bytes into
// `text` (lines and columns count from 1).
std::string place_of(std::string_view text, std::size_t read) {
    const std::size_t at = std::min(read > 0 ? read - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return fmt::format("line {}, column {}", line, at - line_start + 1);
}

// Where the array or object that is one level too deep opens.
std::size_t too_deep_at(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// The library's document builder, stopping at the nesting limit and keeping
// the first error's position and text instead of throwing.
template <typename Json>
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    BoundedBuilder(Json& result, int max_depth) : Base(result, false), max_depth_(max_depth) {}

    bool start_object(std::size_t elements) {
        if (++depth_ > max_depth_) return too_deep();
        return Base::start_object(elements);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t elements) {
        if (++depth_ > max_depth_) return too_deep();
        return Base::start_array(elements);
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& last_token, const Exception& ex) {
        failed_ = true;
        position_ = position;
        token_ = last_token;
        id_ = ex.id;
        what_ = ex.what();
        return false;
    }

    // The message for a failed parse of `text`.
    [[nodiscard]] std::string problem(std::string_view text, const JsonLimits& limits) const {
        if (too_deep_) {
            return fmt::format("parse error at {}: arrays and objects nested deeper than {} levels",
                               place_of(text, too_deep_at(text, max_depth_)), max_depth_);
        }
        if (!failed_) return "parse error: the document is incomplete";
        // The library's text reads "[json.exception.parse_error.101] parse
        // error at line L, column C: <what>; last read: '<text>'", or for
        // errors found past the lexer "[json.exception.out_of_range.406]
        // number overflow parsing '1e999'".
        std::string what = what_;
        if (const auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
        if (id_ == 406) {
            what = limits.secret ? "a number beyond the range of a double"
                                 : "the number " + printable(token_, 40) + " is beyond the range of a double";
            return fmt::format("parse error at {}: {}", place_of(text, position_), what);
        }
        // The library counts the place after the byte it stopped at (the
        // next line when that byte ends a line); name the byte itself.
        if (what.starts_with("parse error at ")) {
            if (const auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        }
        what = fmt::format("parse error at {}: {}", place_of(text, position_), what);
        // "...; last read: '<the token>'" and maybe "; expected <kind>": the
        // token is the file's own text, the rest the library's.
        const std::string marker = "; last read: '" + token_ + "'";
        const auto at = what.find(marker);
        if (at == std::string::npos) {
            // A message that quotes no token ("attempting to parse an empty
            // input") may be shown for a secret file too.
            const bool quotes = !token_.empty() && what.find(token_) != std::string::npos;
            if (limits.secret && quotes) return "parse error at " + place_of(text, position_) + ": not JSON";
            return printable(what, 400);
        }
        const std::string head = what.substr(0, at);
        const std::string tail = what.substr(at + marker.size());
        if (limits.secret) return head + tail;
        return head + "; last read: '" + printable(token_, 60) + "'" + tail;
    }

private:
    bool too_deep() {
        too_deep_ = true;
        return false;
    }

    int max_depth_;
    int depth_ = 0;
    bool too_deep_ = false;
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string token_;
    int id_ = 0;
    std::string what_;
};

template <typename Json>
Json parse_text(std::string_view text, const std::string& name, const JsonLimits& limits) {
    const std::string shown = printable_path(name);
    if (text.size() > limits.max_bytes) {
        throw JsonFileError(shown + ": is larger than the " + size_text(limits.max_bytes) + " a file of its kind may hold",
                            JsonFileError::Kind::damaged);
    }
    Json result;
    BoundedBuilder<Json> builder(result, limits.max_depth);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!ok) throw JsonFileError(shown + ": " + builder.problem(text, limits), JsonFileError::Kind::damaged);
    return result;
}

template <typename Json>
Json read_file(const std::filesystem::path& file, const JsonLimits& limits) {
    std::string text;
    std::string problem;
    switch (read_regular_file(file, limits.max_bytes, text, problem)) {
        case ReadResult::ok: break;
        case ReadResult::missing:
            throw JsonFileError(printable_path(file.string()) + ": no such file", JsonFileError::Kind::missing);
        case ReadResult::refused: throw JsonFileError(problem, JsonFileError::Kind::refused);
        case ReadResult::too_large: throw JsonFileError(problem, JsonFileError::Kind::damaged);
    }
    return parse_text<Json>(text, file.string(), limits);
}

}  // namespace

nlohmann::json JsonFile::read(const std::filesystem::path& file, const JsonLimits& limits) {
    return read_file<nlohmann::json>(file, limits);
}

nlohmann::ordered_json JsonFile::read_ordered(const std::filesystem::path& file, const JsonLimits& limits) {
    return read_file<nlohmann::ordered_json>(file, limits);
}

nlohmann::json JsonFile::parse(std::string_view text, const std::string& name, const JsonLimits& limits) {
    return parse_text<nlohmann::json>(text, name, limits);
}

nlohmann::ordered_json JsonFile::parse_ordered(std::string_view text, const std::string& name,
                                               const JsonLimits& limits) {
    return parse_text<nlohmann::ordered_json>(text, name, limits);
}

}  // namespace ish
