#include "framework/common_coroutine.h"

#include <algorithm>

#include "platform/world.h"

namespace mf {

Routine CommonCoroutine::Move(Transform& trans, Vec3 worldPosition, float sec) {
    Ref<SceneObject> target(&trans.object());
    const Time& time = trans.object().world().time();
    Vec3 start = trans.position();
    float t = 0;
    while (t < 1) {
        SceneObject* object = target.get();
        if (!object) co_return;
        // A zero duration lands at once; a negative one never gets there.
        t = sec == 0 ? 1.0f : std::min(1.0f, t + time.delta() / sec);
        object->transform().set_position(start +
                                         (worldPosition - start) * std::clamp(t, 0.0f, 1.0f));
        co_await NextFrame{};
    }
}

}  // namespace mf
