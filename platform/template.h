#pragma once

#include <functional>
#include <string>

namespace mf {

class SceneObject;

// A recipe for an object tree, as a prefab would be: the world makes the root object (named
// after the template) and the build function adds children and components to it.
struct Template {
    std::string name;
    std::function<void(SceneObject& root)> build;
};

}  // namespace mf
