/*
 * Characters gather in a 64 KiB buffer and reach the descriptor when it fills, on a flush, or
 * through send(). Those paths all end in Buffer::send(), which keeps the first errno and from then
 * on discards what it is given. Destruction writes nothing, so the owner must call send() last.
 */
#include "tools/checked_output.h"

#include <unistd.h>

#include <cerrno>

namespace galton_sim {

CheckedOutput::CheckedOutput(int fd, std::function<void()> before_write)
    : std::ostream(nullptr), buffer_(fd, std::move(before_write)) {
    // The base is built before buffer_, so it starts without a buffer, which sets badbit; rdbuf()
    // attaches the finished one and clears that state.
    rdbuf(&buffer_);
}

CheckedOutput::Buffer::Buffer(int fd_, std::function<void()> before_write_)
    : fd(fd_), before_write(std::move(before_write_)) {
    setp(bytes.data(), bytes.data() + bytes.size());
}

bool CheckedOutput::send() {
    if (!buffer_.send()) {
        setstate(std::ios::badbit);
    }
    return buffer_.error == 0;
}

bool CheckedOutput::Buffer::send() {
    const char* next = pbase();
    const char* const end = pptr();
    if (error == 0 && next != end && before_write) {
        before_write();
    }
    while (error == 0 && next != end) {
        const ssize_t written = ::write(fd, next, static_cast<std::size_t>(end - next));
        if (written < 0) {
            if (errno != EINTR) {
                error = errno;
            }
            continue;
        }
        next += written;
    }
    // Once a write failed, what follows is dropped.
    setp(bytes.data(), bytes.data() + bytes.size());
    return error == 0;
}

CheckedOutput::Buffer::int_type CheckedOutput::Buffer::overflow(int_type c) {
    if (!send()) {
        return traits_type::eof();
    }
    // A successful send() has emptied the buffer, so there is room for c; eof means flush only.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CheckedOutput::Buffer::sync() { return send() ? 0 : -1; }

}  // namespace galton_sim
