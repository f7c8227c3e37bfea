/*
 * Turns a star choice into a thank-you or a visit to the store page. SelectStar records the number
 * and lights the images; RateUs reads that number, acts on it, stores the answer and closes the
 * screen. Confirming without a choice counts as 0 stars and is thanked.
 */
#include "screens/rating_popup.h"

#include "data/player_profile.h"
#include "feedback/noti_popup.h"
#include "platform/device.h"
#include "platform/key_value_store.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/url_opener.h"
#include "platform/world.h"
#include "screens/ui_controller.h"

#ifndef MF_STORE_HOST
#define MF_STORE_HOST "https://play.google.com"
#endif

namespace mf {

std::string RatingPopup::StoreAddress(const std::string& application_id) {
    return std::string(MF_STORE_HOST) + kDetailsPath + application_id;
}

void RatingPopup::SelectStar(int32_t chosen) {
    count = chosen;
    // The index starts at 0, so choosing 3 lights images 0, 1 and 2 and darkens the rest.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (SceneObject* star = stars[i].get()) star->SetActive(static_cast<int64_t>(i) < chosen);
    if (SceneObject* pointing = hand.get()) pointing->SetActive(false);
}

void RatingPopup::RateUs() {
    Services& services = world().services();
    if (count < kStoreStars) {
        if (UIController* controller = UIController::instace.get())
            if (NotiPopup* toast = controller->NotiPopup.get()) toast->ShowNoti("Thank you!", true);
    } else {
        const Device* device = services.Find<Device>();
        UrlOpener* opener = services.Find<UrlOpener>();
        // Without a device or an opener no page opens, but the answer below is stored all the
        // same.
        if (device != nullptr && opener != nullptr)
            opener->OpenURL(StoreAddress(device->application_id()));
    }
    if (KeyValueStore* store = services.Find<KeyValueStore>())
        PlayerProfile(*store).set_rate_use(true);
    Hide();
}

}  // namespace mf
