#pragma once
// Standard input as the tool reads it: a stream buffer over a file descriptor that tells a
// failed read from the end of the input. The standard streams report both as the end, so a
// read error part-way through would pass for the end of a value or of the notes; here it
// leaves the stream bad (badbit), which the readers of standard input check.

#include <array>
#include <streambuf>

namespace stashfolio::cli {

class DescriptorInput final : public std::streambuf {
public:
    explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
    // What was read may hold a password or a secret value: it is wiped.
    ~DescriptorInput() override;
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;

protected:
    int_type underflow() override;

private:
    int descriptor_;
    std::array<char, 1 << 16> buffer_{};
};

}  // namespace stashfolio::cli
