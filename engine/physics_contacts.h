#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics.h"
#include "platform/ref.h"

namespace mf {

// The touching pairs of the collision world from one fixed step to the next, and the
// begin/stay/end reports made from them. Pairs are keyed by the two bodies' join serials, so
// that the report order depends on the order colliders joined and on nothing else.
class PhysicsContacts {
public:
    explicit PhysicsContacts(btCollisionWorld& world);

    // Reads the narrow phase's manifolds into this step's sorted pair list.
    void Gather(const uint32_t (&layer_masks)[32]);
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
    // The points of current_'s pairs, kept apart so that sorting moves small records.
    std::vector<ContactPoint> points_;
    // What a listener is told; listeners do not keep it past the call.
    Contact contact_;
};

}  // namespace mf
