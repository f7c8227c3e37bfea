/*
 * Finds the live level for a given world, yielding an empty view when the published level belongs
 * to another world.
 */
#include "board/level_view.h"

#include "board/level_control.h"
#include "platform/world.h"

namespace mf {

LevelView LevelView::Of(const World& world) {
    LevelControl* live = LevelControl::instance.get();
    if (!live || &live->world() != &world) return {};
    return LevelView(Ref<LevelControl>(live));
}

const LevelControl* LevelView::get() const {
    return level_.get();
}

}  // namespace mf
