/*
 * Keeps a mutex-guarded, process-wide table of picture makers by name. It hands out pointers to
 * the makers and never runs them, so the lock is not held while a picture is drawn.
 */
#include "engine/render/PictureMakers.h"

#include <map>
#include <mutex>

namespace ish {
namespace {

struct Makers {
    std::mutex lock;
    std::map<std::string, PictureMaker, std::less<>> by_name;
};

Makers& makers() {
    static Makers m;
    return m;
}

}  // namespace

void register_picture_maker(std::string name, PictureMaker maker) {
    Makers& m = makers();
    std::lock_guard guard(m.lock);
    // A repeated name overwrites the maker in place, so a pointer handed out earlier then refers
    // to the new one.
    m.by_name[std::move(name)] = std::move(maker);
}

const PictureMaker* find_picture_maker(std::string_view name) {
    Makers& m = makers();
    std::lock_guard guard(m.lock);
    const auto it = m.by_name.find(name);
    // Entries are never erased, so the pointer stays good.
    return it == m.by_name.end() ? nullptr : &it->second;
}

std::vector<std::string> picture_maker_names() {
    Makers& m = makers();
    std::lock_guard guard(m.lock);
    std::vector<std::string> out;
    for (const auto& [name, maker] : m.by_name) out.push_back(name);
    return out;
}

}  // namespace ish
