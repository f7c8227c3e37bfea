#pragma once

#include <string>
#include <utility>

#include "engine/system_device.h"
#include "platform/device.h"

namespace mf {

// A device whose answers a test or a script sets: a network, "en", "Linux" and the build's
// application id until told otherwise, so that headless runs repeat on every machine.
class ScriptedDevice final : public Device {
public:
    bool network_reachable() const override { return network_reachable_; }
    std::string language() const override { return language_; }
    std::string platform() const override { return platform_; }
    std::string application_id() const override { return application_id_; }

    void set_network_reachable(bool on) { network_reachable_ = on; }
    void set_language(std::string code) { language_ = std::move(code); }
    void set_platform(std::string name) { platform_ = std::move(name); }
    void set_application_id(std::string id) { application_id_ = std::move(id); }

private:
    bool network_reachable_ = true;
    std::string language_ = "en";
    std::string platform_ = "Linux";
    std::string application_id_ = SystemDevice::BuildApplicationId();
};

}  // namespace mf
