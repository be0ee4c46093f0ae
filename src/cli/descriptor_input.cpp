#include "cli/descriptor_input.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "store/wipe.h"

namespace stashfolio::cli {

DescriptorInput::~DescriptorInput() { store::secureWipe(buffer_.data(), buffer_.size()); }

DescriptorInput::int_type DescriptorInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    store::secureWipe(buffer_.data(), buffer_.size());
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer_.data(), buffer_.size());
        if (got > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
            return traits_type::to_int_type(buffer_[0]);
        }
        if (got == 0) return traits_type::eof();
        if (errno == EINTR) continue;
        // The one way a stream buffer can say "failed" rather than "ended": the stream that
        // reads through it catches this and turns bad; it never reaches a command.
        throw std::system_error(errno, std::generic_category(), "standard input");
    }
}

}  // namespace stashfolio::cli
