#pragma once
// Draws a primitive mesh (see Primitives.h for the names) at its object's
// transform with a list of materials. The mesh has one part, drawn with the
// first material; further entries are kept (skins swap whole lists) but have
// nothing to colour. An empty list draws plain white.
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

    // The first material, added (white) when the list is empty.
    Material& material();
    // The first material, or a white one.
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
