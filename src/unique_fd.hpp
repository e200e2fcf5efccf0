#pragma once
// An owning file descriptor: closed when it goes, or earlier with close() where the outcome of
// the close matters (a write is only known to be complete once close succeeded).
#include <unistd.h>

#include <utility>

namespace kelmora {

class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd& operator=(UniqueFd&&) = delete;
    ~UniqueFd() { (void)close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor over: the caller closes it.
    int release() { return std::exchange(fd_, -1); }
    // Closes now; false (errno set) when the close failed. Closing twice is a no-op.
    bool close() {
        if (fd_ < 0)
            return true;
        return ::close(std::exchange(fd_, -1)) == 0;
    }

  private:
    int fd_;
};

}  // namespace kelmora
