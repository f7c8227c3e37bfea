#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mf {

class World;

// The scenes of the build, by build index. A builder makes the scene's objects, as an editor
// would have laid them out; index 0 is the scene the game starts in.
class SceneRegistry {
public:
    using Builder = std::function<void(World&)>;

    struct Entry {
        int build_index = -1;
        std::string name;
        Builder build;
    };

    void Register(int build_index, std::string name, Builder build);
    const Entry* Find(int build_index) const;
    int count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<Entry> entries_;
};

}  // namespace mf
