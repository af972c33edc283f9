/*
 * Looks up a renderer's mesh and material list afresh on each call, so a changed name or a skin
 * swapped on another object shows the next time they are asked for. Enabling and disabling add the
 * renderer to the LiveList and take it out. The registration at the end names the scene fields and
 * wraps the mesh loader with a name check.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LiveList.h"
#include "engine/render/MaterialField.h"
#include "engine/render/MeshMakers.h"
#include "engine/render/Primitives.h"

namespace ish {

// Works on the renderer's own list even when materials_from is set. The reference points into the
// vector, so adding materials can invalidate it.
Material& MeshRenderer::material() {
    if (materials.empty()) materials.emplace_back();
    return materials.front();
}

const Material& MeshRenderer::first_material() const {
    static const Material white;
    const std::vector<Material>& list = drawn_materials();
    return list.empty() ? white : list.front();
}

const std::vector<Material>& MeshRenderer::drawn_materials() const {
    // One step only: the renderer named draws with its own list.
    if (const SceneObject* source = materials_from.get(); source != nullptr && source != &object()) {
        // Reads the other's `materials` directly, not its drawn_materials(), so two renderers
        // naming each other can't recurse. An object without a renderer falls through to the own
        // list.
        if (const auto* r = source->get_component<MeshRenderer>()) return r->materials;
    }
    return materials;
}

const Mesh* MeshRenderer::mesh_data() const { return find_mesh(mesh); }

Bounds MeshRenderer::world_bounds() const {
    const Mesh* m = mesh_data();
    if (m == nullptr) return {};
    return m->bounds.transformed(transform().world_matrix());
}

void MeshRenderer::on_enable() { LiveList<MeshRenderer>::instance().add(*this, live_slot_); }

void MeshRenderer::on_disable() { LiveList<MeshRenderer>::instance().remove(*this, live_slot_); }

}  // namespace ish

using ish::MeshRenderer;
ISH_REGISTER_TYPE(MeshRenderer) {
    t.field("mesh", &MeshRenderer::mesh);
    // An unknown mesh name is an error where the scene file writes it.
    for (auto& f : t.info().fields) {
        if (f.name != "mesh") continue;
        // Copied before f.load is replaced; the wrapper runs it first because the check reads the
        // member it fills.
        auto plain = f.load;
        f.load = [plain](ish::Component& c, const nlohmann::json& j, ish::LoadContext& ctx) {
            plain(c, j, ctx);
            const std::string& name = static_cast<MeshRenderer&>(c).mesh;
            if (!ish::is_known_mesh(name)) {
                ctx.fail("unknown mesh \"" + name + "\" (known: " + ish::primitive_mesh_list() +
                         ", and the models made in code, such as \"robot.torso\")");
            }
        };
    }
    t.field("materials", &MeshRenderer::materials);
    t.field("cast_shadows", &MeshRenderer::cast_shadows);
    t.field("materials_from", &MeshRenderer::materials_from);
}
