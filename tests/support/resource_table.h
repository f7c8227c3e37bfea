#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/resources.h"

namespace mf {

// The resources of a build, registered by path when the build is put together.
class ResourceTable final : public Resources {
public:
    void Add(std::string path, Template recipe) { table_[std::move(path)] = std::move(recipe); }
    const Template* Load(std::string_view path) const override {
        auto found = table_.find(path);
        return found == table_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, Template, std::less<>> table_;
};

}  // namespace mf
