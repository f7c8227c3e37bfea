/*
 * Keeps reusable copies of template objects. OnStart fills the pools with count inactive copies
 * each; Get moves one from deactives to actives, and Return switches it off and queues it again.
 * dicClones, shared by the pools, maps a copy's identity to its pool's, which is how Return finds
 * the owner from the object alone. Get leaves the copy inactive, so activating it is up to the
 * caller.
 */
#include "framework/object_pool.h"

#include <algorithm>
#include <array>

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

int32_t NextPoolIdentity() {
    // One counter serves all pools: the first gets 1, the next 2, so dicClones can tell them
    // apart.
    static int32_t next = 0;
    return ++next;
}

}  // namespace

Pool::Pool() : identity_(NextPoolIdentity()) {}

void Pool::InitaPool(Transform& container, std::map<int32_t, int32_t>& dicClones) {
    for (int32_t i = 0; i < count; ++i) spawnAClone(container, dicClones);
}

void Pool::spawnAClone(Transform& container, std::map<int32_t, int32_t>& dicClones) {
    if (go == nullptr) return;  // a pool the scene left without a template makes nothing
    SceneObject& parent = container.object();
    SceneObject& copy = parent.world().Instantiate(*go, &parent);
    copy.SetActive(false);
    copy.transform().set_local_scale(Vec3::One());
    deactives.emplace_back(copy);
    dicClones[ObjectPool::Identity(copy)] = identity_;
}

SceneObject* Pool::Get(Transform& container, std::map<int32_t, int32_t>& dicClones) {
    if (deactives.empty()) spawnAClone(container, dicClones);
    // A copy destroyed by other code is gone from the pool for good.
    while (!deactives.empty() && deactives.front() == nullptr) deactives.pop_front();
    // Empty here when there is no template, or when every waiting copy had been destroyed, so
    // callers must expect nullptr.
    if (deactives.empty()) return nullptr;
    Ref<SceneObject> copy = deactives.front();
    deactives.pop_front();
    actives.push_back(copy);
    return copy.get();
}

void Pool::Return(SceneObject& go) {
    go.SetActive(false);
    auto found = std::find_if(actives.begin(), actives.end(),
                              [&](const Ref<SceneObject>& a) { return a.get() == &go; });
    if (found != actives.end()) actives.erase(found);
    // Copies join at the back while Get takes from the front, so the one idle longest is reused
    // first.
    deactives.emplace_back(go);
}

int32_t ObjectPool::Identity(const SceneObject& copy) {
    return static_cast<int32_t>(copy.serial());
}

void ObjectPool::OnStart() {
    for (Pool* pool : {&coinUp, &scaleItem, &starItem, &bulletItem, &playerBullet1, &breakBrickEf,
                       &eggYoshi, &bulletYoshi})
        pool->InitaPool(transform(), dicClones);
}

SceneObject* ObjectPool::Get(Pool& p) {
    return p.Get(transform(), dicClones);
}

void ObjectPool::Return(SceneObject& clone) {
    auto found = dicClones.find(Identity(clone));
    // An object that no pool made is left untouched.
    if (found == dicClones.end()) return;
    getPool(found->second).Return(clone);
}

Pool& ObjectPool::getPool(int32_t hash) {
    for (Pool* pool :
         {&coinUp, &breakBrickEf, &eggYoshi, &bulletYoshi, &starItem, &playerBullet1, &bulletItem})
        if (pool->identity() == hash) return *pool;
    // scaleItem is not in the loop above, so its identity ends up here.
    return scaleItem;
}

}  // namespace mf
