/*
 * Encodes a bitmap to PNG in memory and only then hands the finished bytes to replace_file, so a
 * failed encode leaves the target file alone. A second function builds time-stamped file names and
 * steps past those already taken. The two share no state and can be called in either order.
 */
#include "engine/render/Screenshot.h"

#include "engine/files/ReplaceFile.h"

#include <chrono>
#include <ctime>
#include <system_error>

// stb_image_write's functions are compiled here, private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ish {
namespace {

// stb hands over the encoded bytes through this callback; `context` is the std::string passed to
// stbi_write_png_to_func, and each call adds to its end.
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

bool Screenshot::write_png(const Bitmap& image, const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    // The encoder reads width * height * 4 bytes without knowing the buffer's size, so a short
    // buffer is refused here: a 2 × 2 picture needs 16 bytes.
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return fail("no pixels to write");
    }
    std::string encoded;
    if (stbi_write_png_to_func(append_bytes, &encoded, image.width, image.height, 4, image.pixels.data(),
                               image.width * 4) == 0) {
        return fail("cannot encode the picture as PNG");
    }
    std::string problem;
    if (!replace_file(file, encoded, problem)) return fail(problem);
    return true;
}

std::filesystem::path Screenshot::next_file_name(const std::filesystem::path& folder) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path candidate = folder / (std::string("screenshot-") + stamp + ".png");
    // The first name carries no number, so the second within one second ends in "-2". Nothing is
    // created here: until a file is written, another call in that second returns the same name.
    for (int n = 2; std::filesystem::exists(candidate); ++n) {
        candidate = folder / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
    }
    return candidate;
}

}  // namespace ish
