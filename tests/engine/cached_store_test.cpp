/*
 * Checks a store that answers from memory and passes its changes to a backend on commit. FakeDisk
 * stands in for the backend: it records what it is handed and can be told to refuse. Two kinds of
 * failure are followed: a commit the backend rejects, and a later copy of the file that the host
 * reports as failed. In both, a run of failures is announced once, through TakeNewSaveFailure,
 * until a success ends it.
 */
#include "engine/cached_store.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/captured_stderr.h"

namespace mf {
namespace {

// A disk that takes whole transactions while `healthy`, and refuses them otherwise.
class FakeDisk final : public StoreBackend {
public:
    bool Write(std::span<const KeyValueStore::Entry* const> changes, std::string& error) override {
        // Counted before the health check, so refused attempts are included.
        ++writes;
        if (!healthy) {
            error = "database or disk is full";
            return false;
        }
        // Only the latest accepted batch is kept here, while rows gathers the contents of all of
        // them.
        last_batch.clear();
        for (const KeyValueStore::Entry* entry : changes) {
            // The entry is copied, so rows does not depend on the store's memory after the call.
            rows[entry->key] = *entry;
            last_batch.push_back(entry->key);
        }
        return true;
    }

    bool healthy = true;
    int writes = 0;
    std::map<std::string, KeyValueStore::Entry> rows;
    std::vector<std::string> last_batch;
};

struct Fixture {
    Fixture() {
        auto owned = std::make_unique<FakeDisk>();
        // The raw pointer is taken before ownership moves into the store. It stays usable for as
        // long as the store keeps the backend.
        disk = owned.get();
        store = std::make_unique<CachedStore>(
            std::vector<KeyValueStore::Entry>{
                {.key = "coin", .is_int = true, .int_value = 10, .string_value = {}}},
            std::move(owned));
    }
    bool Commit() {
        std::string error;
        return store->Commit(error);
    }
    FakeDisk* disk;
    std::unique_ptr<CachedStore> store;
};

TEST(CachedStore, OneCommitCarriesEveryKeyChangedSinceTheLastOnce) {
    Fixture f;
    EXPECT_EQ(f.store->GetInt("coin", 0), 10);
    f.store->SetInt("coin", 11);
    f.store->SetString("current_team", "a");
    // Each key is set twice before the commit, and just the last value may reach the disk: coin
    // goes from 10 to 12 without 11 being written.
    f.store->SetInt("coin", 12);
    f.store->SetString("current_team", "b");
    EXPECT_EQ(f.disk->writes, 0);  // reads and writes stay in memory until the commit
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(f.disk->writes, 1);
    EXPECT_EQ(f.disk->last_batch, (std::vector<std::string>{"coin", "current_team"}));
    EXPECT_EQ(f.disk->rows["coin"].int_value, 12);
    EXPECT_EQ(f.disk->rows["current_team"].string_value, "b");
    // Nothing changed, or a value set to what it was: no transaction at all.
    f.store->SetInt("coin", 12);
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(f.disk->writes, 1);
    EXPECT_FALSE(f.store->has_pending_changes());
}

TEST(CachedStore, AFailedCommitKeepsItsChangesAndTellsOncePerFailingSpell) {
    Fixture f;
    f.disk->healthy = false;
    f.store->SetInt("coin", 20);
    test::CaptureStderr();
    std::string error;
    EXPECT_FALSE(f.store->Commit(error));
    EXPECT_EQ(error, "database or disk is full");
    f.store->SetString("current_team", "x");
    // A second failure within the same spell, with one more change waiting. It must add no further
    // log line.
    EXPECT_FALSE(f.Commit());
    std::string log = test::GetCapturedStderr();
    EXPECT_NE(log.find("database or disk is full"), std::string::npos) << log;
    // Equal first and last positions mean the text does not occur twice.
    EXPECT_EQ(log.find("cannot be saved"), log.rfind("cannot be saved"));  // logged once
    EXPECT_TRUE(f.store->save_failing());
    EXPECT_EQ(f.store->GetInt("coin", 0), 20);  // the game goes on from memory
    // Taking the failure clears it, so whoever shows the message shows it once, even though saving
    // is still failing.
    EXPECT_TRUE(f.store->TakeNewSaveFailure());
    EXPECT_FALSE(f.store->TakeNewSaveFailure());

    f.disk->healthy = true;
    // No value is set again before this commit, so both keys can reach the disk only if the failed
    // commits kept them pending.
    EXPECT_TRUE(f.Commit());
    EXPECT_EQ(f.disk->rows["coin"].int_value, 20);
    EXPECT_EQ(f.disk->rows["current_team"].string_value, "x");
    EXPECT_FALSE(f.store->save_failing());

    // A new spell of failures is told again.
    f.disk->healthy = false;
    f.store->SetInt("coin", 21);
    EXPECT_FALSE(f.Commit());
    EXPECT_TRUE(f.store->TakeNewSaveFailure());
}

// A host that copies the file on (the browser's storage) reports each copy: a failed one is
// told once however many commits and failed copies follow, until a copy lands.
TEST(CachedStore, AFailedLastingCopyIsToldOncePerSpellAndCommitsDoNotEndIt) {
    Fixture f;
    test::CaptureStderr();
    f.store->SetInt("coin", 20);
    ASSERT_TRUE(f.Commit());
    f.store->ReportLastingWrite(false, "QuotaExceededError");
    EXPECT_TRUE(f.store->TakeNewSaveFailure());
    f.store->SetInt("coin", 21);
    // This commit succeeds, yet it says nothing about the copy, so it must not end the spell.
    // Otherwise each commit followed by a failed copy would raise the message again.
    ASSERT_TRUE(f.Commit());
    f.store->ReportLastingWrite(false, "QuotaExceededError");
    EXPECT_FALSE(f.store->TakeNewSaveFailure()) << "the same spell";
    // Only a copy that lands ends the spell; the failure after it counts as new.
    f.store->ReportLastingWrite(true, "");
    f.store->ReportLastingWrite(false, "QuotaExceededError");
    EXPECT_TRUE(f.store->TakeNewSaveFailure()) << "a new spell";
    const std::string log = test::GetCapturedStderr();
    EXPECT_NE(log.find("cannot be stored (QuotaExceededError)"), std::string::npos) << log;
    EXPECT_NE(log.find("stored again"), std::string::npos) << log;
    EXPECT_EQ(f.store->GetInt("coin", 0), 21);
}

TEST(CachedStore, WithoutABackendItIsAStoreInMemory) {
    CachedStore store;
    store.SetInt("level_unlock", 4);
    store.SetString("current_team", "x");
    // A value read as the wrong type gives the caller's fallback, with no conversion: the stored 4
    // does not come back as "4".
    EXPECT_EQ(store.GetString("level_unlock", "none"), "none");
    EXPECT_EQ(store.GetInt("current_team", -7), -7);
    EXPECT_EQ(store.GetInt("absent", 42), 42);
    EXPECT_FALSE(store.HasKey("absent"));
    // Writing text over a number changes the key's type, so the integer read below falls back as
    // well.
    store.SetString("level_unlock", "now text");
    EXPECT_EQ(store.GetInt("level_unlock", -1), -1);
    std::string error;
    EXPECT_TRUE(store.Commit(error));
    EXPECT_FALSE(store.TakeNewSaveFailure());
}

}  // namespace
}  // namespace mf
