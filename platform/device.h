#pragma once

#include <string>

namespace mf {

// What the game asks of the device it runs on, besides its clock (platform/clock.h) and its
// screen (the host keeps every canvas and camera at the screen's size). Hosts provide the
// real device's answers, or scripted ones for repeatable runs.
class Device {
public:
    virtual ~Device() = default;
    // Whether a network is reachable now. Asks nothing over the network itself.
    virtual bool network_reachable() const = 0;
    // The system language as a code: "en", "de", "pt-BR".
    virtual std::string language() const = 0;
    // "Android", "Linux", "WebGL": the platform the build runs on.
    virtual std::string platform() const = 0;
    // The application's identifier, as a store names it ("com.example.game").
    virtual std::string application_id() const = 0;
};

}  // namespace mf
