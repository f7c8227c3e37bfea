#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/physics_body.h"
#include "engine/physics_contacts.h"
#include "engine/wasm_inline.h"
#include "platform/log.h"
#include "platform/world.h"

namespace mf {
// Named, not anonymous: Physics::Impl holds the dispatcher and the world, and a unity build
// (MF_UNITY) would otherwise give it fields of a type local to another file's compile.
namespace physics_world {

void* BulletAllocate(std::size_t size) {
    return ::operator new(size);
}
void BulletFree(void* block) {
    ::operator delete(block);
}

// Bullet's allocations go through operator new like ours, so that the allocation counts of
// the benchmarks see them. Set once, before the first Bullet object exists.
void RouteBulletAllocations() {
    static const bool routed = [] {
        btAlignedAllocSetCustom(BulletAllocate, BulletFree);
        return true;
    }();
    static_cast<void>(routed);
}

// Bullet's pools hold 4,096 manifolds and pair algorithms by default, several megabytes each
// world writes through when it is made (every page of it: a cost of every start). Since the
// sides' own pairs are never made, the whole campaign's busiest battle holds 25 manifolds and
// 48 pairs at once; the pools leave room for several times that. Past the pools Bullet
// allocates from the heap, with the same results.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

// Rays longer than this are cut: the collision library works in single precision.
constexpr float kMaxRayDistance = 1e5f;

Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

class LayerRayCallback final : public btCollisionWorld::ClosestRayResultCallback {
public:
    LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t mask)
        : ClosestRayResultCallback(from, to), mask_(mask) {}

    // The broad phase hands every box to the ray (see Physics::Impl); one the segment misses
    // holds nothing it could hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* body = static_cast<const PhysicsBody*>(object->getUserPointer());
        if (!body || !body->joined() || (LayerMask(body->layer) & mask_) == 0) return false;
        btScalar fraction = 1;
        btVector3 normal;
        return btRayAabb(m_rayFromWorld, m_rayToWorld, proxy->m_aabbMin, proxy->m_aabbMax, fraction,
                         normal);
    }

private:
    uint32_t mask_;
};

// Where the segment from `from` to `to` (the box's own frame) enters the box of these half
// extents, as a fraction of the segment; false if it misses. A segment starting inside
// enters at 0.
bool RayEntersBox(const btVector3& from, const btVector3& to, const btVector3& half, float& entry) {
    const btVector3 span = to - from;
    float enter = 0;
    float leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (span[axis] == 0) {
            if (from[axis] < -half[axis] || from[axis] > half[axis]) return false;
            continue;
        }
        float near = (-half[axis] - from[axis]) / span[axis];
        float far = (half[axis] - from[axis]) / span[axis];
        if (near > far) std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    entry = enter;
    return true;
}

// Static colliders form their own broad-phase group, which does not collide with itself:
// the cells and the ground lie in one another and would otherwise be tested every step.
int FilterGroup(const Collider& collider) {
    return collider.is_static() ? btBroadphaseProxy::StaticFilter
                                : btBroadphaseProxy::DefaultFilter;
}
int FilterMask(const Collider& collider) {
    return collider.is_static() ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter
                                : btBroadphaseProxy::AllFilter;
}

// Whether a broad-phase pair could ever be reported: the test PhysicsContacts makes of the
// narrow phase's results. A pair that fails it is not run through the narrow phase at all, so
// that units standing on the ground or on the cells (layers that do not collide) cost nothing.
bool MayTouch(const btCollisionObject& object0, const btCollisionObject& object1,
              const uint32_t (&layer_masks)[32]) {
    auto* body0 = static_cast<const PhysicsBody*>(object0.getUserPointer());
    auto* body1 = static_cast<const PhysicsBody*>(object1.getUserPointer());
    if (!body0 || !body1 || !body0->joined() || !body1->joined()) return false;
    // The layers first: most pairs (units on the ground and the cells) end there.
    if ((layer_masks[body0->layer & 31] & LayerMask(body1->layer)) == 0) return false;
    // Joined bodies have live colliders, so their objects are what the owner handles hold.
    return &body0->collider->object() != &body1->collider->object();
}

// The broad phase keeps a pair only for two bodies that could be reported (MayTouch), so that
// the pairs of a unit with the ground, the cells it stands on and its own side's bodies are
// never made, kept, walked or dropped. A layer or mask that changes later finds its new pairs
// through Physics::Impl::AddPairsOf.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const uint32_t (&layer_masks)[32]) : layer_masks_(layer_masks) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override {
        // The library's own test first: the static group and parked bodies.
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
            return false;
        return MayTouch(*static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                        *static_cast<const btCollisionObject*>(proxy1->m_clientObject),
                        layer_masks_);
    }

private:
    const uint32_t (&layer_masks_)[32];
};

// Bullet's sphere pair test (btSphereSphereCollisionAlgorithm), step for step. It clears its
// manifold at every test, so the one point it keeps follows from the two centres and radii
// alone, with no history to carry: worked out here it gives the same point without the
// algorithm, the manifold and the calls between them.
bool TouchSpheres(const btCollisionObject& object0, const btCollisionObject& object1,
                  SphereTouch& touch) {
    const btVector3& origin0 = object0.getWorldTransform().getOrigin();
    const btVector3& origin1 = object1.getWorldTransform().getOrigin();
    const btVector3 diff = origin0 - origin1;
    const btScalar length = diff.length();
    const btScalar radius0 =
        static_cast<const btSphereShape*>(object0.getCollisionShape())->getRadius();
    const btScalar radius1 =
        static_cast<const btSphereShape*>(object1.getCollisionShape())->getRadius();
    if (length > radius0 + radius1) return false;
    const btScalar distance = length - (radius0 + radius1);
    btVector3 normal(1, 0, 0);
    if (length > SIMD_EPSILON) normal = diff / length;
    // The point on body 1 as the test reports it, and on body 0 as the manifold stores it.
    const btVector3 on_1 = origin1 + radius1 * normal;
    touch = {&object0, &object1, on_1 + normal * distance, on_1, normal, distance};
    return true;
}

// The dispatcher that knows the layer masks. It walks the pair cache itself: the library's
// walk makes two indirect calls per pair, and most pairs (units on the ground and the cells)
// end at the layer test. Sphere pairs are tested here (TouchSpheres); their points are kept
// for the contact reports in place of a manifold.
class LayeredDispatcher final : public btCollisionDispatcher {
public:
    LayeredDispatcher(btCollisionConfiguration* configuration, const uint32_t (&layer_masks)[32])
        : btCollisionDispatcher(configuration), layer_masks_(layer_masks) {
        setNearCallback(&NearCallback);
        spheres_.reserve(64);
    }

    // The pairs in the order of the cache, as the hashed pair cache of the broad phase walks
    // them for the library, whose callback never asks to remove one.
    void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        spheres_.clear();
        if (info.m_deterministicOverlappingPairs) {
            btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
        } else {
            btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
            for (int i = 0; i < pairs.size(); ++i) Near(pairs[i], info);
        }
        ++pass_;
    }

    // The touching sphere pairs of the last dispatch.
    const std::vector<SphereTouch>& spheres() const { return spheres_; }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        static_cast<LayeredDispatcher&>(dispatcher).Near(pair, info);
    }

    MF_WASM_INLINE void Near(btBroadphasePair& pair, const btDispatcherInfo& info) {
        auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (MayTouch(*object0, *object1, layer_masks_)) {
            // The two in the order they entered the world, whatever order the broad phase
            // keeps them in (its own numbering reuses freed places): each test then sees the
            // pair the same way round, and its points come out the same to the bit.
            if (static_cast<const PhysicsBody*>(object0->getUserPointer())->added >
                static_cast<const PhysicsBody*>(object1->getUserPointer())->added)
                std::swap(object0, object1);
            return Test(pair, object0, object1, info);
        }
        // A pair that stops being wanted (a layer changed) drops its contact history, so
        // that it starts afresh if it is wanted again, as a pair new to the broad phase does.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
    }

    // Kept out of Near: most pairs end at its layer test, and with this inlined each of them
    // paid for the registers the test needs.
    [[gnu::noinline]] void Test(btBroadphasePair& pair, btCollisionObject* object0,
                                btCollisionObject* object1, const btDispatcherInfo& info) {
        if (pair.m_algorithm || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE ||
            object0->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
            object1->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
            // What the library's near callback asks first; when it says no, the callback
            // does nothing, and the pair's manifold stays as its last test left it.
            if (!needsCollision(object0, object1)) return;
            if (Unchanged(pair, *object0, *object1, info)) return;
            Run(pair, *object0, *object1, info);
            pair.m_internalTmpValue = static_cast<int>(pass_);
            return;
        }
        // What the library's near callback asks before it runs a pair's test.
        if (!needsCollision(object0, object1)) return;
        SphereTouch touch;
        if (TouchSpheres(*object0, *object1, touch)) spheres_.push_back(touch);
    }

    // The library's near callback once it has said yes, with the two in the order given.
    void Run(btBroadphasePair& pair, btCollisionObject& object0, btCollisionObject& object1,
             const btDispatcherInfo& info) {
        btCollisionObjectWrapper wrap0(nullptr, object0.getCollisionShape(), &object0,
                                       object0.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper wrap1(nullptr, object1.getCollisionShape(), &object1,
                                       object1.getWorldTransform(), -1, -1);
        if (!pair.m_algorithm)
            pair.m_algorithm = findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return;
        btManifoldResult result(&wrap0, &wrap1);
        if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
            pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
        } else {
            const btScalar toi =
                pair.m_algorithm->calculateTimeOfImpact(&object0, &object1, info, &result);
            if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
        }
    }

    // Whether the pair's last test ran with both bodies where they are now. Its manifold then
    // holds what a new test would leave there (the same points refreshed from the same
    // transforms, the same closest point put back in its own place), so the test is skipped:
    // units standing on the board or at the end of a fight touch their neighbours for many
    // steps without moving. The pass of a pair's last test is kept in the pair's spare field,
    // which the hashed pair cache sets to 0 when it makes a pair and does not use.
    bool Unchanged(const btBroadphasePair& pair, const btCollisionObject& object0,
                   const btCollisionObject& object1, const btDispatcherInfo& info) const {
        if (!pair.m_algorithm || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE)
            return false;
        const auto tested = static_cast<uint32_t>(pair.m_internalTmpValue);
        if (tested == 0) return false;
        auto* body0 = static_cast<const PhysicsBody*>(object0.getUserPointer());
        auto* body1 = static_cast<const PhysicsBody*>(object1.getUserPointer());
        return body0->moved_pass <= tested && body1->moved_pass <= tested;
    }

public:
    // The narrow-phase pass now under way or next; bodies moved before it are stamped with it.
    uint32_t pass() const { return pass_; }

private:
    const uint32_t (&layer_masks_)[32];
    std::vector<SphereTouch> spheres_;
    // From 1, so that a pair's 0 means never tested.
    uint32_t pass_ = 1;
};

// The collision library works out every object's broad-phase box again each step, although
// most (cells, ground, parked bodies, units standing) have not moved. Only the boxes that
// changed are handed to the broad phase, in the order of the object list as the full pass
// meets them. The sweep-and-prune broad phase (Physics::Impl) keeps an unchanged box where it
// is with no call at all, so the pairs come out as from the full pass.
class CollisionWorld final : public btCollisionWorld {
public:
    using btCollisionWorld::btCollisionWorld;

    // The body's box must be worked out again at the next pass.
    void MarkStale(PhysicsBody& body) {
        body.aabb_stale = true;
        body.moved_pass = static_cast<const LayeredDispatcher*>(getDispatcher())->pass();
        if (body.stale_listed) return;
        body.stale_listed = true;
        stale_.push_back(&body);
    }

    void updateAabbs() override {
        std::sort(stale_.begin(), stale_.end(), [](const PhysicsBody* a, const PhysicsBody* b) {
            return a->object.getWorldArrayIndex() < b->object.getWorldArrayIndex();
        });
        for (PhysicsBody* body : stale_) {
            body->stale_listed = false;
            if (body->object.getWorldArrayIndex() < 0) continue;  // left the world since
            updateSingleAabb(&body->object);
            body->aabb_stale = false;
        }
        stale_.clear();
    }

private:
    // Bodies whose box changed since the last pass, each once.
    std::vector<PhysicsBody*> stale_;
};

}  // namespace physics_world

class Physics::Impl {
public:
    Impl()
        : configuration_(physics_world::PoolSizes()),
          dispatcher_(&configuration_, layer_masks_),
          collision_world_(&dispatcher_, &broadphase_, &configuration_),
          contacts_(collision_world_) {
        std::fill(std::begin(layer_masks_), std::end(layer_masks_), kAllLayers);
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&pair_filter_);
        bodies_.reserve(64);
        free_.reserve(64);
        joined_.reserve(64);
        changed_.reserve(64);
    }

    ~Impl() {
        for (auto& body : bodies_) {
            if (body->in_world) collision_world_.removeCollisionObject(&body->object);
            if (body->joined()) body->owner_transform->RemoveWatch(*body);
            if (body->collider) {
                body->collider->physics_ = nullptr;
                body->collider->body_ = nullptr;
            }
        }
    }

    void Join(Collider& collider, Physics& physics) {
        if (collider.destroying()) return;
        PhysicsBody* body = collider.body_ ? collider.body_ : Acquire(collider, physics);
        if (body->joined()) return;
        // The broad phase has no room past its fixed number of boxes: such a collider stays
        // out of the world and meets nothing, rather than overrun it.
        if (!body->in_world && broadphase_.getNumHandles() + 2 >= kMaxHandles) {
            if (!full_told_) log::Error("physics: more than {} colliders", kMaxHandles - 2);
            full_told_ = true;
            return;
        }
        body->serial = ++next_serial_;
        body->collider_ref = collider;
        body->owner = collider.object();
        body->ForceSync();
        // After the sync, whose reads arm the transform's next notice.
        body->owner_transform = &collider.transform();
        body->owner_transform->AddWatch(*body);
        collision_world_.MarkStale(*body);
        if (body->in_world) {
            btBroadphaseProxy* proxy = body->object.getBroadphaseHandle();
            proxy->m_collisionFilterGroup = physics_world::FilterGroup(collider);
            proxy->m_collisionFilterMask = physics_world::FilterMask(collider);
        } else {
            collision_world_.addCollisionObject(&body->object, physics_world::FilterGroup(collider),
                                                physics_world::FilterMask(collider));
            body->added = ++next_added_;
            body->in_world = true;
        }
        joined_.push_back(body);
    }

    // A joined collider whose static flag changed goes back into the broad phase with its new
    // group. It keeps its serial, so a pair that still touches goes on without a new begin.
    void Refilter(Collider& collider) {
        PhysicsBody* body = collider.body_;
        if (!body || !body->joined()) return;
        collision_world_.removeCollisionObject(&body->object);
        collision_world_.addCollisionObject(&body->object, physics_world::FilterGroup(collider),
                                            physics_world::FilterMask(collider));
        body->added = ++next_added_;
        collision_world_.MarkStale(*body);
    }

    // The body stays in the collision world, parked: its filter meets nothing, its pairs are
    // dropped, and ray casts pass it by.
    void Leave(PhysicsBody& body) {
        if (!body.joined()) return;
        btBroadphaseProxy* proxy = body.object.getBroadphaseHandle();
        proxy->m_collisionFilterGroup = 0;
        proxy->m_collisionFilterMask = 0;
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher_);
        // Far below the field, inside the broad phase's bounds (past them every box would be
        // pressed onto its edge), and apart from the other parked bodies, so that the broad
        // phase finds no overlap to turn down. In a column off a corner, outside the field's
        // span on every axis: the ends of parked boxes then lie beyond those of the field's
        // bodies along all three sorted axes, and a unit moving on the field never slides
        // past them (in a row across the field, every unit crossing it passed them all).
        btTransform away = body.object.getWorldTransform();
        const auto spot = static_cast<float>(++parked_count_ % kParkingSpots);
        away.setOrigin(btVector3(-kParkingRow, -kParkingRow + 2.0f * spot, -kParkingRow));
        body.object.setWorldTransform(away);
        collision_world_.MarkStale(body);
        body.serial = 0;
        body.owner_transform->RemoveWatch(body);
        body.owner_transform = nullptr;
        std::erase(joined_, &body);
    }

    void Release(Collider& collider) {
        PhysicsBody* body = collider.body_;
        if (!body) return;
        Leave(*body);
        if (body->in_world) {
            collision_world_.removeCollisionObject(&body->object);
            body->in_world = false;
        }
        body->collider = nullptr;
        body->collider_ref.Reset();
        body->owner.Reset();
        collider.body_ = nullptr;
        collider.physics_ = nullptr;
        free_.push_back(body);
    }

    void Step() {
        SyncAll();
        collision_world_.performDiscreteCollisionDetection();
        contacts_.Gather(layer_masks_, dispatcher_.spheres());
        contacts_.Report();
    }

    // Only the bodies told of a change (moved, reshaped, layer changed, collider destroyed):
    // the others would find nothing to do. In the order a walk of the whole list took, the
    // last joined first, so that pairs made for a changed layer come in the same order.
    void SyncAll() {
        synced_count_ = static_cast<int>(changed_.size());
        if (changed_.empty()) return;
        std::sort(changed_.begin(), changed_.end(),
                  [](const PhysicsBody* a, const PhysicsBody* b) { return a->serial > b->serial; });
        for (PhysicsBody* body : changed_) {
            body->changed_listed = false;
            if (!body->joined()) continue;  // left since, or parked
            const int layer = body->layer;
            if (body->collider->destroying()) {
                Leave(*body);
                continue;
            }
            if (body->Sync()) collision_world_.MarkStale(*body);
            if (body->layer != layer) AddPairsOf(*body);
        }
        changed_.clear();
    }

    // A ray's segment, as long as it asks and no longer than the longest cast, with the bodies
    // synced and their boxes placed for it; none for a ray with no direction or no length.
    struct RaySegment {
        btVector3 from;
        btVector3 to;
        float length;
    };
    std::optional<RaySegment> PrepareRay(Vec3 origin, Vec3 direction, float max_distance) {
        const float length = direction.Length();
        if (!(length > 0) || !(max_distance > 0) || !std::isfinite(length)) return std::nullopt;
        max_distance = std::min(max_distance, physics_world::kMaxRayDistance);
        SyncAll();
        collision_world_.updateAabbs();
        const Vec3 to = origin + direction * (max_distance / length);
        return RaySegment{btVector3(origin.x, origin.y, origin.z), btVector3(to.x, to.y, to.z),
                          max_distance};
    }

    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                      uint32_t mask) {
        const std::optional<RaySegment> ray = PrepareRay(origin, direction, max_distance);
        if (!ray) return std::nullopt;
        physics_world::LayerRayCallback callback(ray->from, ray->to, mask);
        collision_world_.rayTest(ray->from, ray->to, callback);
        if (!callback.hasHit()) return std::nullopt;
        auto* body = static_cast<PhysicsBody*>(callback.m_collisionObject->getUserPointer());
        return RaycastHit{body->collider, &body->collider->object(),
                          physics_world::FromBt(callback.m_hitPointWorld),
                          physics_world::FromBt(callback.m_hitNormalWorld.normalized()),
                          callback.m_closestHitFraction * ray->length};
    }

    // Which collider the ray meets first, boxes worked out exactly by their slabs (the
    // library casts a point at them, an iterative search); other shapes through the library.
    SceneObject* RaycastObject(Vec3 origin, Vec3 direction, float max_distance, uint32_t mask) {
        const std::optional<RaySegment> ray = PrepareRay(origin, direction, max_distance);
        if (!ray) return nullptr;
        const btVector3& from_bt = ray->from;
        const btVector3& to_bt = ray->to;
        physics_world::LayerRayCallback callback(from_bt, to_bt, mask);
        btTransform from_t = btTransform::getIdentity();
        btTransform to_t = btTransform::getIdentity();
        from_t.setOrigin(from_bt);
        to_t.setOrigin(to_bt);
        for (PhysicsBody* body : joined_) {
            if (!callback.needsCollision(body->object.getBroadphaseHandle())) continue;
            const btCollisionShape* shape = body->object.getCollisionShape();
            const btTransform& placed = body->object.getWorldTransform();
            if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
                btCollisionWorld::rayTestSingle(from_t, to_t, &body->object, shape, placed,
                                                callback);
                continue;
            }
            float entry = 0;
            if (!physics_world::RayEntersBox(
                    placed.invXform(from_bt), placed.invXform(to_bt),
                    static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), entry) ||
                entry >= callback.m_closestHitFraction)
                continue;
            btCollisionWorld::LocalRayResult result(&body->object, nullptr, btVector3(0, 1, 0),
                                                    entry);
            callback.addSingleResult(result, true);
        }
        if (!callback.hasHit()) return nullptr;
        auto* body = static_cast<PhysicsBody*>(callback.m_collisionObject->getUserPointer());
        return &body->collider->object();
    }

    // The pairs the broad phase did not make while the body's layer or a mask said no, and
    // that it would make now: those of boxes that overlap already, which no sort brings
    // together again. Pairs it has stay, with their contact history.
    void AddPairsOf(PhysicsBody& body) {
        btBroadphaseProxy* proxy = body.object.getBroadphaseHandle();
        if (!body.joined() || !proxy) return;
        btOverlappingPairCache& cache = *broadphase_.getOverlappingPairCache();
        for (PhysicsBody* other : joined_) {
            btBroadphaseProxy* other_proxy = other->object.getBroadphaseHandle();
            if (other == &body || !other_proxy || !broadphase_.testAabbOverlap(proxy, other_proxy))
                continue;
            if (cache.findPair(proxy, other_proxy) == nullptr &&
                pair_filter_.needBroadphaseCollision(proxy, other_proxy))
                cache.addOverlappingPair(proxy, other_proxy);
        }
    }

    void SetLayerCollision(int a, int b, bool collide) {
        a &= 31;
        b &= 31;
        if (collide) {
            const bool was = LayersCollide(a, b);
            layer_masks_[a] |= LayerMask(b);
            layer_masks_[b] |= LayerMask(a);
            if (!was)
                for (PhysicsBody* body : joined_)
                    if (body->layer == a || body->layer == b) AddPairsOf(*body);
        } else {
            layer_masks_[a] &= ~LayerMask(b);
            layer_masks_[b] &= ~LayerMask(a);
        }
    }
    bool LayersCollide(int a, int b) const { return (layer_masks_[a & 31] & LayerMask(b)) != 0; }

    int collider_count() const { return static_cast<int>(joined_.size()); }
    int contact_count() const { return contacts_.touching_count(); }
    int synced_count() const { return synced_count_; }

private:
    PhysicsBody* Acquire(Collider& collider, Physics& physics) {
        PhysicsBody* body;
        if (free_.empty()) {
            bodies_.push_back(std::make_unique<PhysicsBody>());
            body = bodies_.back().get();
        } else {
            body = free_.back();
            free_.pop_back();
        }
        body->collider = &collider;
        body->changed = &changed_;
        collider.body_ = body;
        collider.physics_ = &physics;
        return body;
    }

    // The broad phase sorts the boxes' ends along the three axes: a unit that moves a little
    // slides its ends a few places, where the dynamic tree re-inserted its leaf and searched
    // both trees for new pairs. It works in fixed bounds, at 16 bits an axis (a step of
    // 1/64 at these), wide for a field of 16 by 32; and with a fixed number of boxes, several
    // times what a full battle holds (units, their arrows, the cells: 103 at most in the whole
    // campaign). Bullet writes through all of them when the world is made. Ray casts test the boxes
    // one by one (LayerRayCallback), which for so few is cheaper than a second tree to keep.
    static constexpr float kWorldHalf = 512.0f;
    static constexpr unsigned short kMaxHandles = 512;
    static constexpr float kParkingRow = 500.0f;
    static constexpr uint32_t kParkingSpots = 240;
    // First: the dispatcher reads it.
    uint32_t layer_masks_[32];
    btDefaultCollisionConfiguration configuration_;
    physics_world::LayeredDispatcher dispatcher_;
    physics_world::PairFilter pair_filter_{layer_masks_};
    btAxisSweep3 broadphase_{btVector3(-kWorldHalf, -kWorldHalf, -kWorldHalf),
                             btVector3(kWorldHalf, kWorldHalf, kWorldHalf), kMaxHandles, nullptr,
                             true};
    uint32_t parked_count_ = 0;
    bool full_told_ = false;
    physics_world::CollisionWorld collision_world_;
    PhysicsContacts contacts_;

    // Bodies live as long as the world so that pair records never dangle.
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::vector<PhysicsBody*> free_;
    std::vector<PhysicsBody*> joined_;
    // Joined bodies told of a change since the last sync, each once.
    std::vector<PhysicsBody*> changed_;
    int synced_count_ = 0;
    uint32_t next_serial_ = 0;
    // Order of entering the collision world, counted again at every entry.
    uint32_t next_added_ = 0;
};

// --- Physics

Physics::Physics(World& world) : world_(world) {
    physics_world::RouteBulletAllocations();
    impl_ = std::make_unique<Impl>();
    world_.AddSystem(*this);
    world_.services().Provide<Physics>(this);
    // Colliders made before the physics world join now.
    for (Collider* collider : world_.FindComponents<Collider>())
        if (collider->active_and_enabled()) Join(*collider);
}

Physics::~Physics() {
    if (world_.services().Find<Physics>() == this) world_.services().Provide<Physics>(nullptr);
    world_.RemoveSystem(*this);
}

void Physics::FixedStep(float seconds) {
    static_cast<void>(seconds);
    impl_->Step();
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                           uint32_t layer_mask) {
    return impl_->Raycast(origin, direction, max_distance, layer_mask);
}

SceneObject* Physics::RaycastObject(Vec3 origin, Vec3 direction, float max_distance,
                                    uint32_t layer_mask) {
    return impl_->RaycastObject(origin, direction, max_distance, layer_mask);
}

void Physics::SetLayerCollision(int layer_a, int layer_b, bool collide) {
    impl_->SetLayerCollision(layer_a, layer_b, collide);
}

bool Physics::LayersCollide(int layer_a, int layer_b) const {
    return impl_->LayersCollide(layer_a, layer_b);
}

int Physics::collider_count() const {
    return impl_->collider_count();
}
int Physics::contact_count() const {
    return impl_->contact_count();
}
int Physics::synced_count() const {
    return impl_->synced_count();
}

void Physics::Join(Collider& collider) {
    impl_->Join(collider, *this);
}

void Physics::Leave(Collider& collider) {
    if (collider.body_) impl_->Leave(*collider.body_);
}

void Physics::Release(Collider& collider) {
    impl_->Release(collider);
}

void Physics::Refilter(Collider& collider) {
    impl_->Refilter(collider);
}

// --- Collider

Collider::~Collider() {
    if (physics_) physics_->Release(*this);
}

void Collider::set_static(bool value) {
    if (static_ == value) return;
    static_ = value;
    if (physics_) physics_->Refilter(*this);
}

void Collider::OnActivate() {
    if (!physics_) physics_ = world().services().Find<Physics>();
    if (physics_) physics_->Join(*this);
}

void Collider::OnDeactivate() {
    if (physics_) physics_->Leave(*this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Release(*this);
}

void Collider::OnDestroying() {
    // The next sync takes it out, before its destroy step, as ray casts must not meet it.
    if (body_) body_->TransformChanged();
}

void Collider::Reshaped() {
    if (body_) body_->TransformChanged();
}

}  // namespace mf
