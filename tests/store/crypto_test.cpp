/*
 * Checks the MD5 and RC4 code against published vectors and then against itself. The vectors fix
 * the results for whole inputs. The other tests feed the same data in pieces, where the hasher
 * must carry a partly filled block and the cipher its key stream position from one call to the
 * next. Both work on byte spans, and the helpers here turn text, hex and counted patterns into
 * such spans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/md5.h"
#include "store/rc4.h"
#include "support/hex.h"

namespace stashfolio::store {
namespace {

using testing::fromHex;
using testing::toHex;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> countingBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // The step 7 is odd, so the values repeat only after 256 bytes and blocks of 64 next to each
    // other differ. A block skipped or taken twice therefore changes the digest. Byte 36 is 255
    // and byte 37 wraps to 6.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(Md5Test, ReferenceSuite) {
    struct Case {
        std::string_view message;
        std::string_view digest;
    };
    // The test suite of RFC 1321. Lengths 0 to 80: padding in one and in two final blocks,
    // and a message longer than a block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(toHex(md5(bytesOf(c.message))), c.digest) << c.message;
}

TEST(Md5Test, PiecewiseUpdatesEqualOneShot) {
    const auto message = countingBytes(300);
    const Md5Digest expected = md5(message);

    // Piece sizes that end pieces just before, on and just after block boundaries.
    for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 299u}) {
        Md5 hasher;
        for (std::size_t at = 0; at < message.size(); at += piece) {
            // The last piece is cut to what is left: pieces of 127 take 127, 127 and 46 of the 300
            // bytes.
            const std::size_t take = std::min(piece, message.size() - at);
            hasher.update(std::span(message).subspan(at, take));
        }
        EXPECT_EQ(hasher.finish(), expected) << "pieces of " << piece;
    }
}

TEST(Md5Test, EmptyUpdatesAndReuseAfterFinish) {
    Md5 hasher;
    // An empty update must leave the message as it was, both at the start and between two parts.
    // The four updates together are the message "abc", whose digest is in the reference suite.
    hasher.update({});
    hasher.update(bytesOf("ab"));
    hasher.update({});
    hasher.update(bytesOf("c"));
    EXPECT_EQ(toHex(hasher.finish()), "900150983cd24fb0d6963f7d28e17f72");
    // finish() starts a new message.
    hasher.update(bytesOf("a"));
    EXPECT_EQ(toHex(hasher.finish()), "0cc175b9c0f1b6a831c399e269772661");
}

// Key stream samples from the RC4 test vectors of RFC 6229: 16 bytes at each offset.
struct KeyStreamCase {
    std::string_view key;
    std::string_view at0, at16, at240, at256, at496, at1520, at4080;
};

const KeyStreamCase kKeyStreamCases[] = {
    {"0102030405",
     "b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919",
     "28cb1132c96ce286421dcaadb8b69eae", "1cfcf62b03eddb641d77dfcf7f8d8c93",
     "42b7d0cdd918a8a33dd51781c81f4041", "3294f744d8f9790507e70f62e5bbceea",
     "068326a2118416d21f9d04b2cd1ca050"},
    {"0102030405060708090a0b0c0d0e0f10",
     "9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c",
     "065902e4b620f6cc36c8589f66432f2b", "d39d566bc6bce3010768151549f3873f",
     "b6d1e6c4a5e4771cad79538df295fb11", "b40110c4190b5622a96116b0017ed297",
     "ff38265c1642c1abe8d3c2fe5e572bf8"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",
     "eaa6bd25880bf93d3f5d1e4ca2611d91", "cfa45c9f7e714b54bdfa80027cb14380",
     "114ae344ded71b35f2e60febad727fd8", "02e1e7056b0f623900496422943e97b6",
     "91cb93c787964e10d9527d999c6f936b", "40f250b26d1f096a4afd4c340a588815",
     "a13a7c79c7e119b5ab0296ab28c300b9"},
    {"833222772a",
     "80ad97bdc973df8a2e879e92a497efda", "20f060c2f2e5126501d3d4fea10d5fc0",
     "faa148e99046181fec6b2085f3b20ed9", "f0daf5bab3d596839857846f73fbfe5a",
     "1c7e2fc4639232fe297584b296996bc8", "adb89cea9a15fbe617295bd04b8ca05c",
     "6349d126a37afcba89794f9804914fdc"},
    {"ebb46227c6cc8b37641910833222772a",
     "720c94b63edf44e131d950ca211a5a30", "c366fdeacf9ca80436be7c358424d20b",
     "b3394a40aabf75cba42282ef25a0059f", "4847d81da4942dbc249defc48c922b9f",
     "08128c469f275342adda202b2b58da95", "3c70047e8cbc038e3b9820db601da495",
     "a2221a11b833ccb498a59540f0545f4a"},
};

std::vector<std::uint8_t> keyStream(std::string_view keyHex, std::size_t size) {
    std::vector<std::uint8_t> stream(size, 0);
    // RC4 combines its key stream with the data by XOR, so applying it to zero bytes leaves the
    // key stream itself.
    Rc4 cipher(fromHex(keyHex));
    cipher.apply(stream);
    return stream;
}

TEST(Rc4Test, PublishedKeyStreams) {
    for (const auto& c : kKeyStreamCases) {
        // The last sample starts at 4080 and is 16 bytes long, so 4096 bytes are just enough.
        const auto stream = keyStream(c.key, 4096);
        const std::pair<std::size_t, std::string_view> samples[] = {
            {0, c.at0},     {16, c.at16},     {240, c.at240},  {256, c.at256},
            {496, c.at496}, {1520, c.at1520}, {4080, c.at4080}};
        for (const auto& [offset, expected] : samples) {
            EXPECT_EQ(toHex(std::span(stream).subspan(offset, 16)), expected)
                << "key " << c.key << " at " << offset;
        }
    }
}

TEST(Rc4Test, StreamContinuesAcrossCalls) {
    const auto whole = keyStream(kKeyStreamCases[0].key, 600);
    std::vector<std::uint8_t> pieces(whole.size(), 0);
    Rc4 cipher(fromHex(kKeyStreamCases[0].key));
    std::size_t at = 0;
    // The sizes add up to the 600 bytes of the whole stream, and the calls end at 0, 1, 16, 256,
    // 511 and 600. An empty call must not advance the stream, and one cut falls at 256, where a
    // byte-sized index wraps to 0.
    for (std::size_t piece : {0u, 1u, 15u, 240u, 255u, 89u}) {
        cipher.apply(std::span(pieces).subspan(at, piece));
        at += piece;
    }
    // If the piece sizes are changed and no longer cover the buffer, the test stops here and not
    // with a puzzling difference in the data.
    ASSERT_EQ(at, pieces.size());
    EXPECT_EQ(pieces, whole);
}

TEST(Rc4Test, ApplyingTwiceRestoresTheData) {
    const auto key = fromHex(kKeyStreamCases[1].key);
    const auto plain = countingBytes(1000);
    auto data = plain;
    // Each pass needs a fresh cipher. The state moves on with every byte, so a second pass with
    // the same object would use the next 1000 bytes of the stream and would not undo the first.
    Rc4(key).apply(data);
    EXPECT_NE(data, plain);
    Rc4(key).apply(data);
    EXPECT_EQ(data, plain);
}

}  // namespace
}  // namespace stashfolio::store
