#pragma once
// A small file system of the test's own: a tmpfs of a given size on a fresh folder, mounted in a
// mount namespace private to this process, so that a full disk and a folder that cannot be
// written happen for real, for root too, and nothing shows outside the process. Where the machine
// allows no mount (no privilege, no namespaces), `reason()` says why and the test skips.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/fixture.hpp"

namespace kelmora::testing {

class SmallDisk {
  public:
    explicit SmallDisk(std::uint64_t bytes) {
        reason_ = private_mounts();
        if (!reason_.empty())
            return;
        auto options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("kelmora-test", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        for (auto it = read_only_.rbegin(); it != read_only_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (mounted_)
            ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why there is no small disk; empty when there is one.
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& path() const { return dir_.path(); }

    std::uint64_t free_bytes() const {
        struct statvfs st {};
        if (::statvfs(path().c_str(), &st) != 0)
            return 0;
        return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    }

    // Takes the room until at most `left` bytes stay free (the disk's own rounding aside).
    void fill(std::uint64_t left = 0) {
        auto filler = path() / ("filler-" + std::to_string(fillers_++));
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        std::vector<char> block(64 * 1024, 'f');
        while (free_bytes() > left) {
            auto want = std::min<std::uint64_t>(block.size(), free_bytes() - left);
            if (::write(fd, block.data(), want) <= 0)
                break;
        }
        ::close(fd);
    }
    // Gives back all the room fill() took.
    void free_up() {
        for (int i = 0; i < fillers_; ++i) {
            std::error_code ec;
            std::filesystem::remove(path() / ("filler-" + std::to_string(i)), ec);
        }
        fillers_ = 0;
    }

    // `dir` on this disk takes no new files until make_writable: a read-only bind mount over it.
    // Files opened before stay writable through their descriptors, as an open database does.
    void make_read_only(const std::filesystem::path& dir) {
        ASSERT_EQ(::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
        read_only_.push_back(dir);
        ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                  0)
            << std::strerror(errno);
    }
    void make_writable(const std::filesystem::path& dir) {
        ASSERT_EQ(::umount2(dir.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        std::erase(read_only_, dir);
    }

  private:
    // Moves this process into a mount namespace of its own once, with no mount propagating out.
    // Threads made afterwards (the run time's) share it; this is done before any of them exists.
    static std::string private_mounts() {
        static std::once_flag once;
        static std::string reason;
        std::call_once(once, [] {
            if (::unshare(CLONE_NEWNS) != 0)
                reason = std::string("cannot make a mount namespace: ") + std::strerror(errno);
            else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                reason = std::string("cannot make the mounts private: ") + std::strerror(errno);
        });
        return reason;
    }

    TempDir dir_;
    bool mounted_ = false;
    std::string reason_;
    int fillers_ = 0;
    std::vector<std::filesystem::path> read_only_;
};

// Skips the test, with the reason, where the machine gives no small disk.
#define KELMORA_NEED_SMALL_DISK(disk)                                                  \
    do {                                                                               \
        if (!(disk).mounted())                                                         \
            GTEST_SKIP() << "no small file system for this test: " << (disk).reason(); \
    } while (0)

}  // namespace kelmora::testing
