#pragma once

#include <vector>

#include "combat/unit_roster.h"
#include "platform/ref.h"

namespace mf {

class Ally;
class Enemy;

// The units of one level, both sides: the living in the order they joined, the dead in the
// order they died, and the player's units made but not yet joined (their cells are taken
// already). Every entry is a weak handle, and a unit leaves every list in its destroy step,
// so no list ever holds a unit that is gone.
class Roster final : public UnitRoster {
public:
    // Told after every removal that leaves a side without a living unit, whether or not the
    // unit was listed: the battle flow decides the level there. The removed unit is off the
    // living list then and not yet among the dead.
    class Listener {
    public:
        virtual void OnLastAllyRemoved() = 0;
        virtual void OnLastEnemyRemoved() = 0;
        // A player unit joined the living, left them (dead or not), or left every list.
        virtual void OnAllyJoined(Ally& ally) { static_cast<void>(ally); }
        virtual void OnAllyLeft(Ally& ally, bool isDead) {
            static_cast<void>(ally);
            static_cast<void>(isDead);
        }
        virtual void OnAllyDropped(Ally& ally) { static_cast<void>(ally); }

    protected:
        ~Listener() = default;
    };

    // The listener is the roster's owner or lives as long as it; nullptr tells no one.
    void set_listener(Listener* listener) { listener_ = listener; }

    // A player unit just made: arriving until it joins the living list.
    void Expect(Ally& ally);

    void AddAlly(Ally& ally) override;
    void AddEnemy(Enemy& enemy) override;
    void RemoveAlly(Ally& ally, bool isDead) override;
    void RemoveEnemy(Enemy& enemy, bool isDead) override;
    void DropAlly(Ally& ally) override;
    void DropEnemy(Enemy& enemy) override;

    const std::vector<Ref<Ally>>& allies() const override { return allies_; }
    const std::vector<Ref<Enemy>>& enemies() const override { return enemies_; }
    bool IsPointerOverUIElement(const World& world) const override;
    const std::vector<Ref<Ally>>& allies_dead() const { return allies_dead_; }
    const std::vector<Ref<Enemy>>& enemies_dead() const { return enemies_dead_; }
    const std::vector<Ref<Ally>>& arriving() const { return arriving_; }

private:
    std::vector<Ref<Ally>> allies_, allies_dead_, arriving_;
    std::vector<Ref<Enemy>> enemies_, enemies_dead_;
    Listener* listener_ = nullptr;
};

}  // namespace mf
