/*
 * Polls the store each frame and shows the toast when a new save failure is taken; without a store
 * it does nothing.
 */
#include "feedback/save_notice.h"

#include "platform/key_value_store.h"
#include "platform/world.h"

namespace mf {

void SaveNotice::OnStart() {
    store_ = world().services().Find<KeyValueStore>();
}

void SaveNotice::OnFrame() {
    if (store_ == nullptr || !store_->TakeNewSaveFailure()) return;
    if (NotiPopup* popup = noti_popup.get()) popup->ShowNoti(kText, false);
}

}  // namespace mf
