#pragma once

#include "feedback/noti_popup.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace mf {

class KeyValueStore;

// Tells the player, once per spell of failed saves, that progress is not reaching disk. The
// game plays on from memory meanwhile and every frame's commit tries again. Lives on an
// object that stays active: the toast itself is hidden between notices.
class SaveNotice : public Component {
public:
    static constexpr const char* kText = "Progress cannot be saved";

    Ref<NotiPopup> noti_popup;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    KeyValueStore* store_ = nullptr;
};

}  // namespace mf
