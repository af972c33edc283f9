/*
 * Keeps one process-wide table of named mesh makers behind a mutex and builds each mesh on the
 * first lookup of its name. Lookups try the primitives before the table, and registration refuses
 * primitive names, so a name never has two sources.
 */
#include "engine/render/MeshMakers.h"

#include "engine/render/Primitives.h"

#include <map>
#include <memory>
#include <mutex>

namespace ish {
namespace {

struct Entry {
    MeshMaker maker;
    std::unique_ptr<Mesh> mesh;  // once built
};

struct Makers {
    std::mutex lock;
    std::map<std::string, Entry, std::less<>> by_name;
};

// The table is created on first call, so static initialisers in any file can register whatever
// order they run in.
Makers& makers() {
    static Makers m;
    return m;
}

}  // namespace

bool register_mesh_maker(std::string name, MeshMaker maker) {
    if (is_primitive_mesh(name) || !maker) return false;
    Makers& m = makers();
    std::lock_guard guard(m.lock);
    return m.by_name.emplace(std::move(name), Entry{std::move(maker), nullptr}).second;
}

const Mesh* find_mesh(std::string_view name) {
    if (const Mesh* p = primitive_mesh(name)) return p;
    Makers& m = makers();
    // The lock stays held while the maker runs: two threads can't build the same mesh twice, but a
    // maker must not call back into this table, as the mutex is not recursive.
    std::lock_guard guard(m.lock);
    const auto it = m.by_name.find(name);
    if (it == m.by_name.end()) return nullptr;
    // Entries are never erased, so the mesh stays where it is.
    if (!it->second.mesh) it->second.mesh = std::make_unique<Mesh>(it->second.maker());
    return it->second.mesh.get();
}

bool is_known_mesh(std::string_view name) {
    if (is_primitive_mesh(name)) return true;
    Makers& m = makers();
    std::lock_guard guard(m.lock);
    return m.by_name.find(name) != m.by_name.end();
}

std::vector<std::string> mesh_maker_names() {
    Makers& m = makers();
    std::lock_guard guard(m.lock);
    std::vector<std::string> out;
    for (const auto& [name, entry] : m.by_name) out.push_back(name);
    return out;
}

}  // namespace ish
