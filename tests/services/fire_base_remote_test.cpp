// The push start-up component and the SDK's single-instance bases it stands on: once per
// process, on the first copy only, and never through a copy that is gone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/memory_store.h"
#include "engine/scripted_device.h"
#include "platform/scene_registry.h"
#include "platform/world.h"
#include "services/fire_base_remote.h"
#include "services/tsdk_notification.h"
#include "services/tsdk_singleton.h"
#include "tests/support/captured_stderr.h"
#include "tests/support/recording_messaging_client.h"

namespace mf {
namespace {

using TSDK::Notification;
using Calls = std::vector<std::string>;

// A scene that makes the start-up object, as the game scene does at every load.
class PushScene : public ::testing::Test {
protected:
    // The start-up flags are statics that outlive a World, so they are cleared before the scene is
    // registered as well as in the destructor. The tests that expect Notification to be
    // uninitialized rely on this one call too.
    PushScene() {
        FireBaseRemote::ResetProcessState();
        // The builder runs at each load of scene 0 and adds another FireBaseRemote each time,
        // which is how the reload test gets its second copy.
        scenes_.Register(0, "push", [](World& world) {
            world.CreateObject("FireBaseRemote").AddComponent<FireBaseRemote>();
        });
        world_.services().Provide<KeyValueStore>(&store_);
        world_.services().Provide<MessagingClient>(&client_);
        world_.services().Provide<Device>(&device_);
    }
    // Members are destroyed after this body, so the reset can still reach client_ to take its
    // handlers off.
    ~PushScene() override { FireBaseRemote::ResetProcessState(); }

    // Inactive components are included, so a copy that was only switched off would still be
    // counted.
    std::vector<FireBaseRemote*> Remotes() const {
        return world_.FindComponents<FireBaseRemote>(/*include_inactive=*/true);
    }
    // Loads the scene and runs one frame. By then the dependency check has been asked and waits
    // until a test calls AnswerDependencyChecks.
    void Boot() {
        world_.BootScene(0);
        world_.Step(1.0f / 60);
    }

    // Declared before world_, which takes its address on construction and is destroyed before it.
    SceneRegistry scenes_;
    World world_{&scenes_};
    MemoryStore store_;
    RecordingMessagingClient client_;
    ScriptedDevice device_;
};

TEST_F(PushScene, AnAvailableClientGetsTheDevicesTopicsAndTheHooksAreSet) {
    device_.set_language("es-MX");
    Boot();
    // TakeCalls empties the record, so the next list holds only what the answer itself caused.
    EXPECT_EQ(client_.TakeCalls(), Calls{"dependencies"});
    client_.set_dependency_status(MessagingDependencyStatus::Available);
    client_.AnswerDependencyChecks();

    FireBaseRemote* remote = Remotes().at(0);
    EXPECT_EQ(remote->dependencyStatus, MessagingDependencyStatus::Available);
    EXPECT_TRUE(FireBaseRemote::initialized);
    EXPECT_TRUE(Notification::IsInitialized());
    // The order counts: the token handler is in place before the permission is asked and any topic
    // joined. The language es-MX is cut to es, and the zone's 0 hours are appended to it for the
    // second topic, all-es0.
    EXPECT_EQ(client_.TakeCalls(),
              (Calls{"add token handler", "permission", "subscribe all-es", "subscribe all-es0"}));
    // Both hooks are set although no message handler was added to the client; that one depends on
    // Notification::IsDebug.
    EXPECT_TRUE(Notification::OnTokenReceived);
    EXPECT_TRUE(Notification::OnMessageReceived);
    client_.RaiseToken("token-1");
    EXPECT_EQ(Notification::Token(), "token-1");
}

TEST_F(PushScene, AnUnavailableClientIsLoggedWithTheStatusNameAndGetsNoTopics) {
    for (MessagingDependencyStatus status : {MessagingDependencyStatus::UnavailableMissing,
                                             MessagingDependencyStatus::UnavailableUpdateRequired,
                                             MessagingDependencyStatus::UnavailableOther}) {
        const std::string name(MessagingDependencyStatusName(status));
        SCOPED_TRACE(name);
        FireBaseRemote::ResetProcessState();
        // Each status gets a world of its own with only the messaging client provided, since this
        // path ends before a store or a device is needed.
        World world(&scenes_);
        world.services().Provide<MessagingClient>(&client_);
        world.BootScene(0);
        // Drops the dependency call made at boot, so the empty list expected below means that the
        // answer led to no request.
        client_.TakeCalls();
        client_.set_dependency_status(status);
        test::CaptureStderr();
        client_.AnswerDependencyChecks();
        const std::string log = test::GetCapturedStderr();
        EXPECT_NE(log.find("Could not resolve all Firebase dependencies: " + name),
                  std::string::npos)
            << log;
        EXPECT_EQ(client_.calls(), Calls{});
        EXPECT_FALSE(FireBaseRemote::initialized);
        EXPECT_FALSE(Notification::IsInitialized());
        EXPECT_FALSE(Notification::OnTokenReceived);
        // The component records the status even when start-up stops there.
        EXPECT_EQ(world.FindComponent<FireBaseRemote>()->dependencyStatus, status);
    }
}

TEST_F(PushScene, ACopyFromASceneReloadIsDestroyedAndTheFirstStaysAndStartsAlone) {
    Boot();
    FireBaseRemote* first = Remotes().at(0);
    // The second load builds a copy beside the kept first one. A duplicate is at first only marked
    // as being destroyed, so frames are stepped before the copies are counted.
    world_.LoadScene(0);
    world_.Step(1.0f / 60);
    world_.Step(1.0f / 60);
    ASSERT_EQ(Remotes().size(), 1u);
    EXPECT_EQ(Remotes()[0], first);
    EXPECT_EQ(FireBaseRemote::Instance(world_), first);
    EXPECT_EQ(client_.calls(), Calls{"dependencies"}) << "the copy started nothing";
}

TEST_F(PushScene, ATokenAfterTheStartUpObjectIsGoneReachesNoDestroyedCopy) {
    Boot();
    client_.set_dependency_status(MessagingDependencyStatus::Available);
    client_.AnswerDependencyChecks();
    for (FireBaseRemote* remote : Remotes()) remote->object().Destroy();
    world_.Step(1.0f / 60);
    ASSERT_TRUE(Remotes().empty());
    // The token handler belongs to Notification and outlasts the component, so the token is still
    // stored with no FireBaseRemote left.
    client_.RaiseToken("late");
    EXPECT_EQ(Notification::Token(), "late");
}

TEST_F(PushScene, AnAnswerForACopyThatIsGoneIsDropped) {
    Boot();
    for (FireBaseRemote* remote : Remotes()) remote->object().Destroy();
    world_.Step(1.0f / 60);
    client_.set_dependency_status(MessagingDependencyStatus::Available);
    // The count of 1 proves that a check was still pending and was answered. The flags stay false
    // because the answer was dropped, not because none arrived.
    EXPECT_EQ(client_.AnswerDependencyChecks(), 1u);
    EXPECT_FALSE(FireBaseRemote::initialized);
    EXPECT_FALSE(Notification::IsInitialized());
}

// Users of the bases for the tests below.
class Persistent final : public TSDK_PersistentSingleton<Persistent> {
public:
    // The name Instance gives to the object it makes when it finds no live component.
    static constexpr std::string_view kObjectName = "Persistent";
    // Clears only the stored pointer; the component itself lives on in its world.
    static void Forget() { _instance.Reset(); }
    // Reads the stored pointer directly, because calling Instance could find or make a component
    // and so change what is being checked.
    static bool Stored(const Persistent* p) { return _instance.get() == p; }
};
class Latest final : public TSDK_Singleton<Latest> {
public:
    static constexpr std::string_view kObjectName = "Latest";
    static void Forget() { _instance.Reset(); }
    static bool Stored(const Latest* l) { return _instance.get() == l; }
};

TEST(TsdkSingletons, InstanceFindsALiveOneOrMakesOneOnAnObjectOfItsOwn) {
    Persistent::Forget();
    Latest::Forget();
    {
        World world;
        Persistent* made = Persistent::Instance(world);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->object().name(), "Persistent");
        EXPECT_TRUE(made->object().kept_across_loads());
        EXPECT_EQ(Persistent::Instance(world), made);
        EXPECT_EQ(world.FindComponents<Persistent>().size(), 1u);

        // One made by the scene before anyone asked is found, not doubled.
        Latest& placed = world.CreateObject("placed").AddComponent<Latest>();
        // With the stored pointer cleared, Instance has to search the world, which proves that it
        // finds the placed component.
        Latest::Forget();
        EXPECT_EQ(Latest::Instance(world), &placed);
        EXPECT_FALSE(placed.object().kept_across_loads());
    }
    // The world is gone, and its instances with it: a new world gets new ones.
    World next;
    Persistent* again = Persistent::Instance(next);
    ASSERT_NE(again, nullptr);
    // The owning world is compared rather than the old address, which a new allocation could
    // reuse.
    EXPECT_EQ(&again->world(), &next);
    Persistent::Forget();
    Latest::Forget();
}

TEST(TsdkSingletons, APersistentOneKeepsTheFirstAndTheSceneOneTakesTheLatest) {
    Persistent::Forget();
    Latest::Forget();
    World world;
    Persistent& first = world.CreateObject("a").AddComponent<Persistent>();
    Persistent& second = world.CreateObject("b").AddComponent<Persistent>();
    EXPECT_TRUE(Persistent::Stored(&first));
    EXPECT_TRUE(first.object().kept_across_loads());
    // For the persistent base the newcomer loses, and its whole object goes with it.
    EXPECT_TRUE(second.object().destroying());

    Latest& one = world.CreateObject("c").AddComponent<Latest>();
    Latest& two = world.CreateObject("d").AddComponent<Latest>();
    EXPECT_TRUE(Latest::Stored(&two));
    // The scene base only moves its pointer to the newcomer; the earlier object stays alive.
    EXPECT_FALSE(one.object().destroying());
    Persistent::Forget();
    Latest::Forget();
}

TEST(TsdkSingletons, OneMadeByInstanceInsideABuildStaysAcrossLoads) {
    Persistent::Forget();
    World world;
    Persistent* made = nullptr;
    {
        // Instance is called here while a build is open, as it would be from a scene's builder.
        // The object must still be marked as kept, and must not be taken for a duplicate of
        // itself.
        World::BuildScope build(world);
        made = Persistent::Instance(world);
    }
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->object().kept_across_loads());
    EXPECT_FALSE(made->object().destroying());
    Persistent::Forget();
}

}  // namespace
}  // namespace mf
