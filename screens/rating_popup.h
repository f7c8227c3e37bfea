#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "screens/popup.h"

namespace mf {

class SceneObject;

// Asks the player to rate the game with stars. A high rating sends the player to the game's
// store page, a lower one is thanked; either way the answer is stored and never asked again.
class RatingPopup : public Popup {
public:
    // The fewest stars that open the store page.
    static constexpr int32_t kStoreStars = 4;
    // The store page's path and query; the application id follows.
    static constexpr const char* kDetailsPath = "/store/apps/details?id=";

    // The filled-star images, first star first.
    std::vector<Ref<SceneObject>> stars;
    // The stars chosen; none when the screen is made.
    int32_t count = 0;
    // The pointing hand, hidden once a star is chosen.
    Ref<SceneObject> hand;

    // Bound to the star buttons, each with its own number (1 for the first).
    void SelectStar(int32_t chosen);
    // Bound to the confirm button.
    void RateUs();

    // The game's store page for this application id, on the build's store host.
    static std::string StoreAddress(const std::string& application_id);
};

}  // namespace mf
