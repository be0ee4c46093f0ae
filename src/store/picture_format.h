#pragma once
// The format code a card keeps with its picture (payload item 451), told by the picture file's
// extension. Nothing decodes by it: it is kept so that the wallet stays as other readers expect.

#include <cstdint>
#include <string_view>

namespace stashfolio::store {

// The code for a file name's extension (the text after its last '.', any case): "bmp" 1,
// "gif" 2, "jpg" and "jpeg" 3, "png" 4, any other 0. A name without a '.' leaves the code as
// it was.
std::uint16_t pictureFormatCode(std::string_view fileName, std::uint16_t current);

}  // namespace stashfolio::store
