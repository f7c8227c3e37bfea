#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "framework/singleton_behaviour.h"
#include "platform/ref.h"
#include "platform/template.h"
#include "platform/transform.h"

namespace mf {

class SceneObject;

// Ready-made, inactive copies of one template, handed out and taken back instead of made and
// destroyed. Pools only grow: a Get with no idle copy makes one.
class Pool {
public:
    Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const Template* go = nullptr;
    int32_t count = 0;
    std::vector<Ref<SceneObject>> actives;
    std::deque<Ref<SceneObject>> deactives;

    // Makes count copies.
    void InitaPool(Transform& container, std::map<int32_t, int32_t>& dicClones);
    // One more idle copy, inactive at scale one under container, and recorded as this pool's.
    void spawnAClone(Transform& container, std::map<int32_t, int32_t>& dicClones);
    // The idle copy longest idle, still inactive: the caller places and activates it.
    SceneObject* Get(Transform& container, std::map<int32_t, int32_t>& dicClones);
    // Deactivates a copy and puts it back at the end of the idle queue; once per copy handed
    // out, since a second return queues it twice.
    void Return(SceneObject& go);

    // The pool's identity, unique in the process.
    int32_t identity() const { return identity_; }

private:
    int32_t identity_;
};

// The registry of the scene's pools, filled at start; any copy goes back to its own pool.
class ObjectPool final : public SingletonBehivour<ObjectPool> {
public:
    Pool coinUp;
    Pool scaleItem;
    Pool starItem;
    Pool bulletItem;
    Pool playerBullet1;
    Pool breakBrickEf;
    Pool eggYoshi;
    Pool bulletYoshi;
    // Every copy ever made, by its identity, to its pool's identity.
    std::map<int32_t, int32_t> dicClones;

    SceneObject* Get(Pool& p);
    // Does nothing for an object no pool made.
    void Return(SceneObject& clone);
    // The pool with that identity; scaleItem when none has it.
    Pool& getPool(int32_t hash);

    // A copy's identity, as dicClones records it.
    static int32_t Identity(const SceneObject& copy);

protected:
    void OnStart() override;
};

}  // namespace mf
