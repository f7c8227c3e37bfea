// The data folder fails under a game in play: a disk that fills up (a small tmpfs the test
// mounts and fills) and a file system that turns read-only (an ext4 image that the kernel
// makes read-only on an error, as it does for a failing card). The bot plays on through buys,
// merges and a win; the game says once that progress cannot be saved, what was stored before
// stays stored, and the changes made meanwhile reach disk as soon as it can take them.
//
// Mounting needs root with CAP_SYS_ADMIN: elsewhere the tests skip and say why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/level_control.h"
#include "data/player_profile.h"
#include "feedback/noti_popup.h"
#include "feedback/save_notice.h"
#include "platform/text.h"
#include "tests/reliability/bot_session.h"
#include "tests/support/temp_folder.h"

namespace mf::test {
namespace {

using Entries = std::vector<KeyValueStore::Entry>;

int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A file system of the test's own on an empty folder, unmounted (and only that one) when the
// test ends, before the folder is removed.
class Mount {
public:
    explicit Mount(const std::string& at) : at_(at) {}
    ~Mount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    // Empty when mounted; otherwise why not.
    std::string Tmpfs(const char* size) {
        if (geteuid() != 0) return "not root";
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("mount tmpfs: ") + std::strerror(errno);
        mounted_ = true;
        return {};
    }
    // An ext4 image file that the kernel turns read-only at its first error.
    std::string Ext4(const std::string& image) {
        if (geteuid() != 0) return "not root";
        if (Shell("truncate -s 16M " + image + " && mkfs.ext4 -q -F " + image) != 0)
            return "mkfs.ext4 failed (e2fsprogs missing?)";
        if (Shell("mount -o loop,errors=remount-ro " + image + " " + at_) != 0)
            return "mount -o loop failed (no loop devices or no CAP_SYS_ADMIN)";
        mounted_ = true;
        return {};
    }
    // The kernel's own error path for ext4: the file system goes read-only at once, with the
    // game's files still open.
    bool FailToReadOnly(std::string& why) {
        // What the game stored has reached the medium by then, as the kernel's write-back
        // does within seconds: an error aborts the journal and drops pages not yet written,
        // which would be a power cut, not a read-only folder.
        if (const int folder = ::open(at_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folder >= 0) {
            ::syncfs(folder);
            ::close(folder);
        }
        const std::string device = Output("findmnt -n -o SOURCE " + at_);
        const std::string trigger =
            "/sys/fs/ext4/" + device.substr(device.rfind('/') + 1) + "/trigger_fs_error";
        const int fd = ::open(trigger.c_str(), O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, "disk test\n", 10) == 10;
        why = trigger + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        // Whether a file can still be made: ext4 keeps this state apart from the mount's own
        // read-only flag, which access() reads.
        const std::string probe = at_ + "/probe";
        const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0) {
            ::close(made);
            ::unlink(probe.c_str());
            return false;
        }
        return written && errno == EROFS;
    }
    // A read-only ext4 cannot be made writable again while it is mounted: mounted afresh.
    bool Remount(const std::string& image) {
        mounted_ = false;
        if (::umount2(at_.c_str(), 0) != 0) return false;
        mounted_ = Shell("mount -o loop " + image + " " + at_) == 0;
        return mounted_;
    }

private:
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
            ::pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    std::string at_;
    bool mounted_ = false;
};

// Fills the file system with one file until a write fails for want of space.
bool FillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<char> block(64 * 1024, 'x');
    bool full = false;
    for (;;) {
        const ssize_t written = ::write(fd, block.data(), block.size());
        if (written < 0) {
            full = errno == ENOSPC;
            break;
        }
        if (static_cast<std::size_t>(written) < block.size()) {
            // The last blocks: keep going byte by byte until nothing fits.
            while (::write(fd, block.data(), 1) == 1) {
            }
            full = errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

Entries Stored(const std::string& folder) {
    std::string error;
    std::unique_ptr<CachedStore> store = ProfileStore::OpenFile(folder + "/profile.db", error);
    EXPECT_NE(store, nullptr) << error;
    return store ? store->Entries() : Entries{};
}

// Counts the times the notice comes up while the bot plays, by looking at every command the
// bot sends; the log line of a spell of failures is counted from standard error.
class NoticeWatch {
public:
    void Look() {
        LevelControl* level = LevelControl::instance.get();
        NotiPopup* popup = level ? level->noti_popup.get() : nullptr;
        const bool up = popup && popup->object().active_in_hierarchy() && popup->txtNoti &&
                        popup->txtNoti->text == SaveNotice::kText;
        if (up && !up_) ++times_;
        up_ = up;
    }
    int times() const { return times_; }

private:
    bool up_ = false;
    int times_ = 0;
};

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

constexpr const char* kFailedLog = "progress cannot be saved (";
constexpr const char* kSavedLog = "progress is saved again";

struct Played {
    int32_t level_before = 0;
    int32_t level_after = 0;
    int32_t units_bought = 0;
};

// Plays one level to its win through the bot, and steps through the reload that stores it.
Played WinALevel(BotSession& game) {
    Played played;
    played.level_before = game.bot().stored_level();
    LevelRecord record;
    std::string error;
    EXPECT_TRUE(game.bot().PlayLevel(record, error)) << error;
    EXPECT_TRUE(record.won) << "level " << record.level + 1 << ": " << record.lacked;
    EXPECT_TRUE(game.bot().WaitForReload(error)) << error;
    game.host().StepFrames(2);
    played.level_after = game.bot().stored_level();
    played.units_bought = record.units_bought;
    return played;
}

BotOptions Options(NoticeWatch& watch) {
    BotOptions options;
    options.seed = 5;
    options.on_line = [&watch](const std::string&) { watch.Look(); };
    return options;
}

// A profile folder on a tmpfs of 8 MB of its own, which a test fills up; unmounted before the
// folder goes.
class DiskFull : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        if (std::string why = mount.Tmpfs("8m"); !why.empty())
            GTEST_SKIP() << "cannot mount a small tmpfs for a full disk (" << why
                         << "): needs root with CAP_SYS_ADMIN";
    }

    TempFolder folder{"mf_disk_full"};
    Mount mount{folder.path()};
};

TEST_F(DiskFull, TheGamePlaysOnSaysSoOnceAndSavesWhenSpaceReturns) {
    const std::string filler = folder.File("filler");
    NoticeWatch watch;
    Entries before_full;
    Entries in_memory;
    {
        BotSession game(folder.path(), Options(watch));
        WinALevel(game);
        ASSERT_FALSE(game.store().save_failing());
        before_full = game.store().Entries();

        ASSERT_TRUE(FillUp(filler));
        testing::internal::CaptureStderr();
        const Played full = WinALevel(game);
        const std::string log = testing::internal::GetCapturedStderr();
        // Bought, merged, won and moved on, all in memory.
        EXPECT_GT(full.units_bought, 0);
        EXPECT_EQ(full.level_after, full.level_before + 1);
        EXPECT_TRUE(game.store().save_failing()) << "nothing failed: the disk was not full";
        EXPECT_EQ(Count(log, kFailedLog), 1) << log;
        EXPECT_NE(log.find("disk is full"), std::string::npos) << log;
        EXPECT_EQ(watch.times(), 1);

        // Space returns: the next frame's commit stores everything played meanwhile.
        ASSERT_EQ(::unlink(filler.c_str()), 0);
        testing::internal::CaptureStderr();
        game.host().StepFrames(1);
        const Played after = WinALevel(game);
        const std::string saved_log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(game.store().save_failing());
        EXPECT_EQ(Count(saved_log, kSavedLog), 1) << saved_log;
        EXPECT_EQ(after.level_after, full.level_after + 1);
        EXPECT_EQ(watch.times(), 1);
        in_memory = game.store().Entries();
    }
    EXPECT_EQ(Stored(folder.path()), in_memory);
    EXPECT_NE(in_memory, before_full);
}

TEST_F(DiskFull, AGameThatEndsBeforeSpaceReturnsLeavesWhatWasStoredBefore) {
    const std::string filler = folder.File("filler");
    NoticeWatch watch;
    Entries before_full;
    {
        BotSession game(folder.path(), Options(watch));
        WinALevel(game);
        before_full = game.store().Entries();
        ASSERT_TRUE(FillUp(filler));
        testing::internal::CaptureStderr();
        WinALevel(game);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(game.store().save_failing());
    }  // the commit at quit fails too
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    EXPECT_EQ(Stored(folder.path()), before_full);
}

TEST(DiskReadOnly, TheGamePlaysOnSaysSoOnceAndKeepsWhatWasStored) {
    TempFolder folder("mf_disk_ro");
    ASSERT_FALSE(folder.path().empty());
    TempFolder images("mf_disk_ro_image");
    const std::string image = images.File("data.ext4");
    Mount mount(folder.path());
    if (std::string why = mount.Ext4(image); !why.empty())
        GTEST_SKIP() << "cannot mount an ext4 image for a read-only data folder (" << why
                     << "): needs root with CAP_SYS_ADMIN and loop devices";
    NoticeWatch watch;
    Entries before_ro;
    {
        BotSession game(folder.path(), Options(watch));
        WinALevel(game);
        before_ro = game.store().Entries();
        std::string why;
        ASSERT_TRUE(mount.FailToReadOnly(why)) << "the file system did not turn read-only: " << why;
        testing::internal::CaptureStderr();
        const Played ro = WinALevel(game);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_GT(ro.units_bought, 0);
        EXPECT_EQ(ro.level_after, ro.level_before + 1);
        EXPECT_TRUE(game.store().save_failing());
        EXPECT_EQ(Count(log, kFailedLog), 1) << log;
        EXPECT_NE(log.find("disk I/O error"), std::string::npos)
            << log;  // EROFS, as SQLite reports it
        EXPECT_EQ(watch.times(), 1);
    }
    // The kernel keeps a file system it made read-only so until it is mounted again.
    ASSERT_TRUE(mount.Remount(image));
    EXPECT_EQ(Stored(folder.path()), before_ro);
    // And the next game on it saves as usual.
    NoticeWatch next_watch;
    Entries in_memory;
    {
        BotSession game(folder.path(), Options(next_watch));
        WinALevel(game);
        EXPECT_FALSE(game.store().save_failing());
        in_memory = game.store().Entries();
    }
    EXPECT_EQ(Stored(folder.path()), in_memory);
    EXPECT_EQ(next_watch.times(), 0);
}

}  // namespace
}  // namespace mf::test
