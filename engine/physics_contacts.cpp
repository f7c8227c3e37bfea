#include "engine/physics_contacts.h"

#include <algorithm>

#include "engine/physics_body.h"
#include "engine/wasm_inline.h"
#include "platform/scene_object.h"

namespace mf {
namespace {

Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

}  // namespace

PhysicsContacts::PhysicsContacts(btCollisionWorld& world) : world_(world) {
    current_.reserve(64);
    previous_.reserve(64);
    sorted_.reserve(64);
    order_.reserve(64);
    ended_.reserve(64);
    points_.reserve(64 * Contact::kMaxPoints);
}

void PhysicsContacts::Gather(const uint32_t (&layer_masks)[32],
                             const std::vector<SphereTouch>& spheres) {
    previous_.swap(current_);
    current_.clear();
    points_.clear();
    btDispatcher& dispatcher = *world_.getDispatcher();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i)
        AddManifold(*dispatcher.getManifoldByIndexInternal(i), layer_masks);
    for (const SphereTouch& touch : spheres) AddSpheres(touch, layer_masks);
    // Sorted through (key, index) records and then moved once each: a pair is too big to move
    // cheaply at every step of the sort (in WebAssembly each move is a call of memcpy). The
    // sort compares the keys alone, as before, so it leaves the pairs in the order it did.
    order_.clear();
    for (std::size_t i = 0; i < current_.size(); ++i)
        order_.push_back({current_[i].key, static_cast<uint32_t>(i)});
    std::sort(order_.begin(), order_.end(),
              [](const Order& x, const Order& y) { return x.key < y.key; });
    sorted_.clear();
    for (const Order& order : order_) sorted_.push_back(current_[order.index]);
    current_.swap(sorted_);
}

bool PhysicsContacts::Reported(const btCollisionObject& object0, const btCollisionObject& object1,
                               const uint32_t (&layer_masks)[32], PhysicsBody*& body0,
                               PhysicsBody*& body1) {
    body0 = static_cast<PhysicsBody*>(object0.getUserPointer());
    body1 = static_cast<PhysicsBody*>(object1.getUserPointer());
    // A body with serial 0 is turned down even if Bullet still holds a manifold for it.
    if (!body0 || !body1 || !body0->joined() || !body1->joined()) return false;
    // Only body0's row is read, and either body may come first, so the masks have to be symmetric.
    // The & 31 keeps the index inside the 32 rows.
    if ((layer_masks[body0->layer & 31] & LayerMask(body1->layer)) == 0) return false;
    // Parts of one object never touch each other. Joined bodies have live colliders, so
    // their objects are what the owner handles hold.
    return &body0->collider->object() != &body1->collider->object();
}

MF_WASM_INLINE void PhysicsContacts::AddManifold(const btPersistentManifold& manifold,
                                                 const uint32_t (&layer_masks)[32]) {
    PhysicsBody* body0;
    PhysicsBody* body1;
    if (!Reported(*manifold.getBody0(), *manifold.getBody1(), layer_masks, body0, body1)) return;
    const bool swapped = body0->serial > body1->serial;
    const auto first = static_cast<uint32_t>(points_.size());
    int count = 0;
    for (int i = 0; i < manifold.getNumContacts() && count < Contact::kMaxPoints; ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        // The manifold keeps points a little apart too; only overlap counts as touching.
        if (point.getDistance() > 0) continue;
        AddPoint(point.getPositionWorldOnA(), point.getPositionWorldOnB(), point.m_normalWorldOnB,
                 point.getDistance(), swapped);
        ++count;
    }
    if (count > 0) AddPair(*body0, *body1, first, count);
}

MF_WASM_INLINE void PhysicsContacts::AddSpheres(const SphereTouch& touch,
                                                const uint32_t (&layer_masks)[32]) {
    PhysicsBody* body0;
    PhysicsBody* body1;
    if (!Reported(*touch.object0, *touch.object1, layer_masks, body0, body1)) return;
    if (touch.distance > 0) return;
    const auto first = static_cast<uint32_t>(points_.size());
    AddPoint(touch.on_0, touch.on_1, touch.normal, touch.distance, body0->serial > body1->serial);
    AddPair(*body0, *body1, first, 1);
}

MF_WASM_INLINE void PhysicsContacts::AddPoint(const btVector3& on_0, const btVector3& on_1,
                                              const btVector3& normal, btScalar distance,
                                              bool swapped) {
    // Bullet's normal points from body 1 toward body 0.
    const Vec3 from_1 = FromBt(normal);
    points_.push_back({FromBt((on_0 + on_1) * 0.5f), swapped ? -from_1 : from_1, distance});
}

MF_WASM_INLINE void PhysicsContacts::AddPair(PhysicsBody& body0, PhysicsBody& body1, uint32_t first,
                                             int count) {
    const bool swapped = body0.serial > body1.serial;
    PhysicsBody* a = swapped ? &body1 : &body0;
    PhysicsBody* b = swapped ? &body0 : &body1;
    Pair& pair = current_.emplace_back();
    pair.key = (static_cast<uint64_t>(a->serial) << 32) | b->serial;
    pair.a.body = a;
    pair.a.serial = a->serial;
    pair.a.collider = a->collider_ref;
    pair.a.object = a->owner;
    pair.b.body = b;
    pair.b.serial = b->serial;
    pair.b.collider = b->collider_ref;
    pair.b.object = b->owner;
    pair.first_point = first;
    pair.point_count = count;
}

void PhysicsContacts::Report() {
    Match();
    for (const Pair& pair : ended_) ReportEnd(pair);
    for (Pair& pair : current_) ReportTouch(pair);
}

void PhysicsContacts::Match() {
    ended_.clear();
    // A pair whose begin nobody was told never began.
    auto began = [](const Pair& pair) { return pair.a.begun || pair.b.begun; };
    std::size_t i = 0;
    std::size_t j = 0;
    // Merges the sorted lists: with previous keys 3 and 5 and current keys 5 and 9, 3 has ended, 5
    // carries its flags over and 9 is fresh.
    while (i < previous_.size() || j < current_.size()) {
        if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
            if (began(previous_[i])) ended_.push_back(previous_[i]);
            ++i;
        } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
            current_[j++].fresh = true;
        } else {
            Pair& now = current_[j++];
            const Pair& before = previous_[i++];
            now.fresh = !began(before);
            now.a.begun = before.a.begun;
            now.b.begun = before.b.begun;
        }
    }
}

bool PhysicsContacts::Touching(const Side& side) {
    const PhysicsBody& body = *side.body;
    // The serial is compared first, since a pooled body may stand for another collider by now.
    return body.serial == side.serial && body.collider && !body.collider->destroying();
}

MF_WASM_INLINE void PhysicsContacts::ReportEnd(const Pair& pair) {
    if (pair.a.begun) Tell(pair, true, Kind::End);
    if (pair.b.begun) Tell(pair, false, Kind::End);
}

MF_WASM_INLINE void PhysicsContacts::ReportTouch(Pair& pair) {
    Kind kind = pair.fresh ? Kind::Begin : Kind::Stay;
    if (!Touching(pair.a) || !Touching(pair.b)) return;
    if (pair.fresh) pair.a.begun = true;
    Tell(pair, true, kind);
    if (!Touching(pair.a) || !Touching(pair.b)) return;
    if (pair.fresh) pair.b.begun = true;
    Tell(pair, false, kind);
}

MF_WASM_INLINE void PhysicsContacts::Tell(const Pair& pair, bool side_a, Kind kind) {
    const Side& self = side_a ? pair.a : pair.b;
    const Side& other = side_a ? pair.b : pair.a;
    // Reused: the points past the count stay zero, as in a fresh one.
    Contact& contact = contact_;
    SceneObject* object;
    if (kind == Kind::End) {
        object = self.object.get();
        contact.collider = self.collider.get();
        contact.other_collider = other.collider.get();
        contact.other = contact.other_collider ? other.object.get() : nullptr;
    } else {
        // Both sides touch (ReportTouch): each body still holds, alive, the collider it held
        // when the pair was made, so the handles would resolve to it and its object.
        contact.collider = self.body->collider;
        contact.other_collider = other.body->collider;
        contact.other = &contact.other_collider->object();
        object = &contact.collider->object();
    }
    if (!object || object->destroying()) return;

    const int point_count = kind != Kind::End ? pair.point_count : 0;
    const ContactPoint* points = points_.data() + pair.first_point;
    for (int i = 0; i < point_count; ++i) {
        contact.points[i] = points[i];
        if (!side_a) contact.points[i].normal = -points[i].normal;
    }
    for (int i = point_count; i < contact.point_count; ++i) contact.points[i] = {};
    contact.point_count = point_count;
    // Indices and a fresh count: a listener may add components to its object.
    for (std::size_t i = 0; i < object->contact_listener_count(); ++i) {
        Component& component = object->contact_listener(i);
        ContactListener* listener = component.contact_listener();
        if (component.destroying() || !component.active_and_enabled()) continue;
        if (kind == Kind::End) {
            listener->OnContactEnd(contact);
            continue;
        }
        // A listener before this one may have removed either collider.
        if (!Touching(pair.a) || !Touching(pair.b)) return;
        if (kind == Kind::Begin)
            listener->OnContactBegin(contact);
        else
            listener->OnContactStay(contact);
    }
}

}  // namespace mf
