#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// The board: its 15 cells in board order (a cell's index here is its index everywhere), their
// highlight sprites, the cell visuals and the gift object.
class GridSelection : public Component {
public:
    Ref<SceneObject> grid_obj;
    Ref<SceneObject> reward;
    // One highlight sprite per cell, in board order; each sprite's parent is its cell.
    std::vector<Ref<SceneObject>> grid_sprites;
    // The cells, built from grid_sprites at creation.
    std::vector<Ref<SceneObject>> grids;
    // The highlighted cell under the finger.
    static inline Ref<SceneObject> current_grid;

    // The cell's board index, or -1 when it is not a cell of this board.
    int IndexOf(const SceneObject* cell) const;
    SceneObject* Cell(int index) const;
    void UnSelectGrid();
    void StartFight();

protected:
    void OnCreate() override;
};

}  // namespace mf
