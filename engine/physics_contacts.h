#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics.h"
#include "platform/ref.h"

namespace mf {

// The one point two touching spheres have, as the collision library's sphere pair test makes
// it: the points on either surface, the normal from the second toward the first and the
// (negative) separation.
struct SphereTouch {
    const btCollisionObject* object0 = nullptr;
    const btCollisionObject* object1 = nullptr;
    btVector3 on_0{0, 0, 0};
    btVector3 on_1{0, 0, 0};
    btVector3 normal{0, 0, 0};
    btScalar distance = 0;
};

// The touching pairs of the collision world from one fixed step to the next, and the
// begin/stay/end reports made from them. Pairs are keyed by the two bodies' join serials, so
// that the report order depends on the order colliders joined and on nothing else.
class PhysicsContacts {
public:
    explicit PhysicsContacts(btCollisionWorld& world);

    // Reads the narrow phase's manifolds and the sphere pairs' points into this step's
    // sorted pair list.
    void Gather(const uint32_t (&layer_masks)[32], const std::vector<SphereTouch>& spheres);
    // Ends first (pairs of the last step no longer touching), then begins and stays.
    void Report();
    int touching_count() const { return static_cast<int>(current_.size()); }

private:
    struct Side {
        PhysicsBody* body = nullptr;
        uint32_t serial = 0;
        Ref<Collider> collider;
        Ref<SceneObject> object;
        bool begun = false;  // this side was told the begin, so it is owed an end
    };
    struct Pair {
        uint64_t key = 0;
        Side a, b;  // a joined first
        bool fresh = true;
        // This step's points, in points_; normals point from b toward a.
        uint32_t first_point = 0;
        int point_count = 0;
    };
    enum class Kind : uint8_t { Begin, Stay, End };

    void AddManifold(const btPersistentManifold& manifold, const uint32_t (&layer_masks)[32]);
    void AddSpheres(const SphereTouch& touch, const uint32_t (&layer_masks)[32]);
    // The two bodies if their points are to be read, in the manifold's order.
    static bool Reported(const btCollisionObject& object0, const btCollisionObject& object1,
                         const uint32_t (&layer_masks)[32], PhysicsBody*& body0,
                         PhysicsBody*& body1);
    void AddPoint(const btVector3& on_0, const btVector3& on_1, const btVector3& normal,
                  btScalar distance, bool swapped);
    void AddPair(PhysicsBody& body0, PhysicsBody& body1, uint32_t first, int count);
    void Match();
    void ReportEnd(const Pair& pair);
    void ReportTouch(Pair& pair);
    // Tells the listeners on one side's object, stopping when the pair stops touching.
    void Tell(const Pair& pair, bool side_a, Kind kind);
    static bool Touching(const Side& side);

    btCollisionWorld& world_;
    std::vector<Pair> current_;
    std::vector<Pair> previous_;
    std::vector<Pair> ended_;
    // Gather's sort: the keys with their places in current_, and the pairs in key order.
    struct Order {
        uint64_t key;
        uint32_t index;
    };
    std::vector<Order> order_;
    std::vector<Pair> sorted_;
    // The points of current_'s pairs, kept apart so that sorting moves small records.
    std::vector<ContactPoint> points_;
    // What a listener is told; listeners do not keep it past the call.
    Contact contact_;
};

}  // namespace mf
