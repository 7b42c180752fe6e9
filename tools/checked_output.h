// A stream on a file descriptor that sees every failed write with its cause: the first one
// stops all writing and leaves the stream bad, so the caller stops at once.
#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <streambuf>

namespace galton_sim {

class CheckedOutput : public std::ostream {
  public:
    // `before_write` is called before each write to the descriptor.
    CheckedOutput(int fd, std::function<void()> before_write);
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Writes what is held; false once any write has failed.
    bool send();
    // errno of the first failed write, 0 while none has.
    int error() const { return buffer_.error; }

  private:
    struct Buffer : std::streambuf {
        Buffer(int fd, std::function<void()> before_write);

        int fd;
        std::function<void()> before_write;
        std::array<char, 1 << 16> bytes{};
        int error = 0;

        bool send();
        int_type overflow(int_type c) override;
        int sync() override;
    };
    Buffer buffer_;
};

}  // namespace galton_sim
