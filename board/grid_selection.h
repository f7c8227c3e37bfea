#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera.h"
#include "platform/component.h"
#include "platform/event_system.h"
#include "platform/ref.h"

namespace mf {

class Ally;
class Input;
class LevelControl;
class SceneObject;

// The board: its 15 cells in board order (a cell's index here is its index everywhere), their
// highlight sprites, the cell visuals and the gift object. Every frame it drags the picked
// unit with the finger, lights the cell under it, and on release merges, moves or sends the
// unit back.
class GridSelection : public Component {
public:
    // How far the finger's ray looks for the ground and the cells.
    static constexpr float kRayDistance = 100;
    static constexpr int64_t kVibrateMilliseconds = 100;
    // On the first level with two units, the tutorial's hand points at this cell only.
    static constexpr int kFirstLevelMoveCell = 12;

    Ref<Camera> cam;
    uint32_t grid_layer = 0;
    uint32_t ground_layer = 0;
    Ref<SceneObject> grid_obj;
    Ref<SceneObject> reward;
    // One highlight sprite per cell, in board order; each sprite's parent is its cell.
    std::vector<Ref<SceneObject>> grid_sprites;
    // The cells, built from grid_sprites at creation.
    std::vector<Ref<SceneObject>> grids;
    // The level a drop is resolved by; set by the scene.
    Ref<LevelControl> level;
    // The highlighted cell under the finger.
    static inline Ref<SceneObject> current_grid;

    // The cell's board index, or -1 when it is not a cell of this board.
    int IndexOf(const SceneObject* cell) const;
    SceneObject* Cell(int index) const;
    void UnSelectGrid();
    void StartFight();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    bool PointerOverInterface(const Input& input);
    // While held: drags the picked unit and lights the cell under the finger. False when the
    // finger is over no cell.
    bool Drag(const Input& input);
    void Release();
    void SetAllyToGrid(Ally& ally, SceneObject& grid);
    void SendBack(Ally& ally);

    // Kept between frames so that the interface test allocates nothing once grown.
    std::vector<UiHit> ui_hits_;
};

}  // namespace mf
