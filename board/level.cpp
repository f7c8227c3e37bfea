/*
 * Prepares the enemy side of a level and hands out its places. Reload refills the queue from
 * slots, makes the enemy container and places the scenery; Spawn then takes slots from the front.
 * Reload has to run first, because the queue is empty until then.
 */
#include "board/level.h"

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void Level::OnCreate() {
    for (const Ref<SceneObject>& slot : slots)
        if (slot && slot->child_count() > 0) slot->child(0).SetActive(false);
}

void Level::Reload(int32_t map_index) {
    queues.assign(slots.begin(), slots.end());

    // Made before the check for maps, so enemies have their container even in a level without
    // scenery.
    SceneObject& pool = world().CreateObject("enemy_pool", &object());
    pool.transform().set_local_position({0, 0, 0});
    pool.transform().set_local_euler_angles({0, 0, 0});
    pool.transform().set_local_scale(Vec3::One());
    enemy_pool = pool;

    if (maps.empty()) return;
    // With four maps, index 9 becomes 3 and index -2 becomes 0.
    std::size_t index = map_index < 0 ? 0 : static_cast<std::size_t>(map_index);
    if (index >= maps.size()) index = maps.size() - 1;
    shown_map_ = static_cast<int32_t>(index);
    SceneObject& map = world().Instantiate(maps[index], map_parent.get());
    map.transform().set_local_scale(Vec3::One());
    map.transform().set_local_position({0, 0, 0});
    map.transform().set_local_euler_angles({0, 0, 0});
}

SceneObject* Level::Spawn(const Template& animal) {
    // Authored levels stay within the slot count; an extra enemy is left out.
    while (!queues.empty() && !queues.front()) queues.pop_front();
    if (queues.empty()) return nullptr;
    // Refers to the scene object, not to the queue entry, so it outlives the pop.
    SceneObject& slot = *queues.front();
    queues.pop_front();
    SceneObject& enemy = world().Instantiate(animal, enemy_pool.get());
    enemy.transform().set_position(slot.transform().position());
    return &enemy;
}

void Level::OnClickGift() {
    if (Popup* popup = gift_popup.get()) popup->Show();
}

}  // namespace mf
