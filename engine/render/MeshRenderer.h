#pragma once
// Draws a mesh by name (a primitive, see Primitives.h, or one made in code,
// see MeshMakers.h) at its object's transform with a list of materials. The
// mesh has one part, drawn with the first material; further entries are kept
// (skins swap whole lists) but have nothing to colour. An empty list draws
// plain white. With `materials_from` set, the renderer draws with the list of
// the renderer on that object instead of its own (the parts of a model that
// a skin dresses as one: the skin changes one renderer's list, the others
// follow); one step only, the other renderer's own list.
//
// A renderer below a StaticBatch is merged into the batch's mesh when the
// batch starts and is then drawn by the batch, not on its own.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <string>
#include <vector>

namespace ish {

class StaticBatch;
template <typename T>
class LiveList;

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    std::vector<Material> materials;
    bool cast_shadows = true;  // a blob or map shadow under it
    Ref<SceneObject> materials_from;  // draw with that object's renderer's list

    // The first material, added (white) when the list is empty.
    Material& material();
    // The list drawn with: materials_from's renderer's, else its own.
    [[nodiscard]] const std::vector<Material>& drawn_materials() const;
    // The first material drawn with, or a white one.
    [[nodiscard]] const Material& first_material() const;
    // The primitive this renderer draws, or nullptr for an unknown name.
    [[nodiscard]] const Mesh* mesh_data() const;
    // The mesh's box in world space (empty for an unknown mesh).
    [[nodiscard]] Bounds world_bounds() const;

    // The batch that draws this renderer (empty when it draws on its own).
    [[nodiscard]] const Ref<StaticBatch>& batch() const { return batch_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class StaticBatch;
    friend class LiveList<MeshRenderer>;
    Ref<StaticBatch> batch_;  // set by the batch that merged it
    int live_slot_ = -1;
};

}  // namespace ish
