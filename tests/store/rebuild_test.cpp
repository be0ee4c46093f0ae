#include "store/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "store/bytes.h"
#include "store/format.h"
#include "store/records.h"
#include "store/file_replacement.h"
#include "support/forwarding_file_system.h"
#include "wallet_fixture.h"

namespace stashfolio::testing {
namespace {

namespace format = store::format;
using Bytes = std::vector<std::uint8_t>;

// The writer's block size is the yardstick for reads as well: expectBlockWiseCalls measures input
// in these units, and the boundary tests place their tags around it.
constexpr std::size_t kBlock = store::BlockWriter::kBlockSize;

// ---------------------------------------------------------------------------------------------
// Files built byte by byte.

Bytes tagBytes(std::uint32_t tag) {
    // The word is stored low byte first, so runs written as tagBytes and patterns written out by
    // hand, such as 26 F4 F4 repeated, meet the scan in the same byte order.
    Bytes bytes(4);
    store::putU32(bytes.data(), tag);
    return bytes;
}

Bytes repeated(const Bytes& pattern, std::size_t times) {
    Bytes out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes firstBytes(const Bytes& bytes, std::size_t count) {
    // The caller must keep count within the vector's size; a larger count would form an iterator
    // past the end.
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Bytes that never form a tag: every value lies below both tags' bytes.
Bytes filler(std::size_t count, std::uint8_t seed = 0) {
    Bytes out(count);
    // With seed 3 the bytes start 4, 11, 18, 25, 32, 7. The sequence repeats only after 32 bytes,
    // so a copy shifted by a few bytes does not compare equal, and different seeds make
    // neighbouring payloads differ.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(1 + (i * 7 + seed) % 0x20);
    return out;
}

Bytes newHeader() {
    const auto header = store::WalletHeader::forNewWallet(someLocalTime());
    return {header.bytes().begin(), header.bytes().end()};
}

Bytes category(std::uint32_t id) {
    store::CategoryRecord record;
    record.setId(id);
    record.setIcon(3);
    record.setName(u"Bank");
    return {record.bytes().begin(), record.bytes().end()};
}

// A card and its payload; the length field says lengthField when given, else the truth.
Bytes card(std::uint32_t id, const Bytes& payload, std::optional<std::uint32_t> lengthField = {}) {
    store::CardRecord record;
    record.setId(id);
    record.setCategory(0xD001);
    record.setForm(500);
    record.setName(u"Card");
    // card(1, payload40, 1000) claims 1000 bytes but is followed by 40. The scan has to work out
    // 40 from the next tag, so the expected record is simply card(1, payload40).
    record.setPayloadLength(lengthField.value_or(static_cast<std::uint32_t>(payload.size())));
    Bytes out(record.bytes().begin(), record.bytes().end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Gives the expected scan result for an undamaged file, as long as the header holds no tag: the
// scan then skips the header and keeps the rest. The file must be at least a header long.
Bytes withoutHeader(const Bytes& file) { return {file.begin() + format::kHeaderSize, file.end()}; }

// ---------------------------------------------------------------------------------------------
// The rebuild's scan written plainly: byte by byte over the whole file in memory, every
// look-ahead from scratch. The scan under test must give exactly this.

struct ScanResult {
    Bytes bytes;
    std::uint32_t categories = 0;
    std::uint32_t cards = 0;
};

// Either tag ends the record before it, whatever that record's own kind is.
bool isTag(std::uint32_t word) { return word == format::kCategoryTag || word == format::kCardTag; }

ScanResult plainScan(const Bytes& file) {
    const std::uint64_t size = file.size();
    const auto wordAt = [&](std::uint64_t offset) { return store::getU32(file.data() + offset); };
    const auto copy = [&](ScanResult& r, std::uint64_t from, std::uint64_t count) {
        r.bytes.insert(r.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(from),
                       file.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    ScanResult result;
    std::uint64_t position = 0;
    // "position below size - 4", written so that it does not wrap for files under four bytes.
    while (position + 4 < size) {
        const std::uint32_t tag = wordAt(position);
        if (!isTag(tag)) {
            ++position;
            continue;
        }
        std::uint64_t length = size - position;
        for (std::uint64_t offset = position + 4; offset + 4 < size; ++offset) {
            if (isTag(wordAt(offset))) {
                length = offset - position;
                break;
            }
        }
        if (tag == format::kCategoryTag) {
            // Stray bytes behind it are dropped when it looks written: reserved bytes 0 and no
            // tag starting one to three bytes on.
            bool written = length > format::kRecordSize;
            for (std::uint64_t i = format::category::kReserved; written && i < format::kRecordSize; ++i) {
                written = file[position + i] == 0;
            }
            for (std::uint64_t i = 1; written && i < 4; ++i) written = !isTag(wordAt(position + i));
            if (length != format::kRecordSize && !written) {
                ++position;
                continue;
            }
            copy(result, position, format::kRecordSize);
            position += length;
            ++result.categories;
        } else {
            if (length < format::kRecordSize) {
                ++position;
                continue;
            }
            Bytes record(
                file.begin() + static_cast<std::ptrdiff_t>(position),
                file.begin() + static_cast<std::ptrdiff_t>(position + format::kRecordSize));
            store::putU32(record.data() + format::card::kPayloadLength,
                          static_cast<std::uint32_t>(length - format::kRecordSize));
            result.bytes.insert(result.bytes.end(), record.begin(), record.end());
            copy(result, position + format::kRecordSize, length - format::kRecordSize);
            position += length;
            ++result.cards;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The scan under test, on an in-memory file, with the calls it makes counted.

class CountingFile : public store::File {
public:
    explicit CountingFile(store::File& inner) : inner_(inner) {}
    int reads = 0;
    int writes = 0;

    std::optional<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        // Counted before the call is passed on, so a failed read counts too. Size, truncate and
        // sync go through uncounted.
        ++reads;
        return inner_.readAt(offset, out);
    }
    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        ++writes;
        return inner_.writeAt(offset, data);
    }
    std::optional<std::uint64_t> size() override { return inner_.size(); }
    bool truncate(std::uint64_t length) override { return inner_.truncate(length); }
    bool sync() override { return inner_.sync(); }

private:
    store::File& inner_;
};

struct ScanRun {
    bool ok = false;
    ScanResult result;
    int reads = 0;
    int writes = 0;
};

// Runs the real scan on the given bytes. If the scan fails, ok stays false and the result stays
// empty, so callers must check ok before looking at the bytes.
ScanRun runScan(const Bytes& file) {
    MemoryFileSystem files;
    files.setBytes("source", file);
    auto source = files.openExclusive("source");
    auto target = files.createNew("copy");
    CountingFile countedSource(*source);
    CountingFile countedTarget(*target);
    store::BlockWriter out(countedTarget);
    const auto counts = store::rebuildScan(countedSource, file.size(), out);
    ScanRun run;
    // The writer holds back output until a block is full, so the flush must come before the copy's
    // bytes and the write count are read. Without it the last partial block would be missing from
    // both.
    run.ok = counts.has_value() && out.flush();
    if (counts) run.result = {files.bytes("copy"), counts->categories, counts->cards};
    run.reads = countedSource.reads;
    run.writes = countedTarget.writes;
    return run;
}

// The ASSERT lines return only from this helper, so the calling test goes on after a failure here.
// Callers in loops set SCOPED_TRACE to tell which file it was.
void expectSameAsPlainScan(const Bytes& file) {
    const ScanResult expected = plainScan(file);
    const ScanRun run = runScan(file);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.result.categories, expected.categories);
    EXPECT_EQ(run.result.cards, expected.cards);
    ASSERT_EQ(run.result.bytes.size(), expected.bytes.size());
    // Comparing to a bool keeps a mismatch in files of several blocks from printing the vectors.
    // The sizes are compared first, so a difference in length still shows its numbers.
    EXPECT_TRUE(run.result.bytes == expected.bytes);
}

// Reads and writes go a block at a time: about two reads per block of input (tag search and
// copying each move forward through it) and one write per block of output.
void expectBlockWiseCalls(const ScanRun& run, std::size_t inputSize) {
    // A started block counts as a whole one: an input of two and a half blocks gives 3 and may
    // take up to nine reads. The plus one also allows a read or a write for a file shorter than a
    // block.
    const auto blocks = static_cast<int>(inputSize / kBlock + 1);
    EXPECT_LE(run.reads, 3 * blocks);
    EXPECT_LE(run.writes, static_cast<int>(run.result.bytes.size() / kBlock + 1));
}

// ---------------------------------------------------------------------------------------------
// Known damage, each with the result worked out by hand and checked against the plain scan.

struct ScanCase {
    const char* name;
    Bytes file;
    Bytes expected;
    std::uint32_t categories;
    std::uint32_t cards;
};

// Overwrites the length field of bytes that already form a card. They must reach past that field,
// since the write is not checked against the vector's size.
Bytes cardWithLengthAt(const Bytes& fixedAndPayload, std::uint32_t length) {
    Bytes out = fixedAndPayload;
    store::putU32(out.data() + format::card::kPayloadLength, length);
    return out;
}

std::vector<ScanCase> knownDamage() {
    const Bytes header = newHeader();
    const Bytes payload40 = filler(40, 3);
    std::vector<ScanCase> cases;

    {
        const Bytes file = join({header, category(1), card(2, payload40), card(3, {}), category(4),
                                 card(5, filler(100))});
        cases.push_back({"undamaged records", file, withoutHeader(file), 2, 3});
    }
    cases.push_back({"a category cut short by a card's tag is dropped",
                     join({header, firstBytes(category(1), 100), card(2, payload40), category(3)}),
                     join({card(2, payload40), category(3)}), 1, 1});
    cases.push_back({"a payload length too large is corrected",
                     join({header, card(1, payload40, 1000), category(2)}),
                     join({card(1, payload40), category(2)}), 1, 1});
    cases.push_back({"a payload length too small is corrected",
                     join({header, card(1, payload40, 4), category(2)}),
                     join({card(1, payload40), category(2)}), 1, 1});
    cases.push_back({"a card at the end gets the rest of the file",
                     join({header, category(1), card(2, payload40, 7), filler(13)}),
                     join({category(1), card(2, join({payload40, filler(13)}))}), 1, 1});
    {
        const Bytes tagged = join({filler(20), tagBytes(format::kCategoryTag), filler(30)});
        cases.push_back({"a payload holding a tag is cut there",
                         join({header, card(1, tagged), category(2)}),
                         join({card(1, filler(20)), category(2)}), 1, 1});
    }
    cases.push_back({"stray bytes before the first record are dropped",
                     join({header, filler(37), category(1), card(2, payload40)}),
                     join({category(1), card(2, payload40)}), 1, 1});
    cases.push_back({"stray bytes behind a category are dropped and the category kept",
                     join({header, category(1), filler(9), card(2, payload40)}),
                     join({category(1), card(2, payload40)}), 1, 1});
    cases.push_back({"a single stray byte behind a category is dropped",
                     join({header, category(1), filler(1), category(2)}), join({category(1), category(2)}), 2, 0});
    cases.push_back({"stray bytes behind the last category are dropped",
                     join({header, card(1, payload40), category(2), filler(300)}),
                     join({card(1, payload40), category(2)}), 1, 1});
    {
        // Tag bytes met by chance in a payload: the bytes behind them are no category, though
        // the next tag lies far enough on.
        const Bytes chance = join({filler(20), tagBytes(format::kCategoryTag), filler(400, 9)});
        cases.push_back({"a category tag in a payload makes no category of the bytes behind it",
                         join({header, card(1, chance), category(2)}), join({card(1, filler(20)), category(2)}), 1,
                         1});
        Bytes marked = category(3);
        marked.back() = 0x01;
        cases.push_back({"a category of exactly one record is kept whatever its reserved bytes",
                         join({header, marked, card(4, payload40)}), join({marked, card(4, payload40)}), 1, 1});
        cases.push_back({"a category with reserved bytes set is lost to stray bytes behind it",
                         join({header, marked, filler(9), card(4, payload40)}), card(4, payload40), 0, 1});
    }
    cases.push_back({"stray bytes behind a card join its payload",
                     join({header, card(1, payload40), filler(9), category(2)}),
                     join({card(1, join({payload40, filler(9)})), category(2)}), 1, 1});
    cases.push_back({"a card shorter than its fixed part is dropped",
                     join({header, category(1), firstBytes(card(2, {}), 200), category(3)}),
                     join({category(1), category(3)}), 2, 0});
    cases.push_back({"a fragment at the end is dropped",
                     join({header, category(1), firstBytes(card(2, {}), 200)}), category(1), 1, 0});
    cases.push_back({"a category ends the file", join({header, card(1, payload40), category(2)}),
                     join({card(1, payload40), category(2)}), 1, 1});
    cases.push_back({"a tag in the last four bytes is not seen",
                     join({card(1, payload40), tagBytes(format::kCategoryTag)}),
                     card(1, join({payload40, tagBytes(format::kCategoryTag)})), 0, 1});
    cases.push_back({"a tag one byte further from the end is seen",
                     join({card(1, payload40), tagBytes(format::kCategoryTag), filler(1)}), card(1, payload40), 0,
                     1});
    {
        // Id bytes F4 F4 26 00 make a second card tag three bytes into the record.
        const Bytes overlapping = card(0x0026F4F4, payload40);
        cases.push_back({"a tag overlapping the record's own does not end it",
                         join({header, overlapping, category(2)}), join({overlapping, category(2)}),
                         1, 1});
    }
    {
        // "40 4F 4F" and then a category: a first tag three bytes before the category's own.
        // The first record is 255 bytes and dropped; the search resumes one byte behind it and
        // finds the category.
        const Bytes prefix{0x40, 0x4F, 0x4F};
        cases.push_back({"the search resumes one byte behind a rejected tag",
                         join({header, prefix, category(1), card(2, payload40)}),
                         join({category(1), card(2, payload40)}), 1, 1});
    }
    {
        Bytes tagged = header;
        store::putU32(tagged.data() + 500, format::kCardTag);
        const Bytes fromHeader = cardWithLengthAt(Bytes(tagged.begin() + 500, tagged.end()),
                                                  format::kHeaderSize - 500 - format::kRecordSize);
        cases.push_back({"the header area is scanned too", join({tagged, category(1)}),
                         join({fromHeader, category(1)}), 1, 1});
    }
    cases.push_back({"runs of tag bytes give nothing and the record behind them is kept",
                     join({header, repeated(tagBytes(format::kCategoryTag), 300),
                           repeated(tagBytes(format::kCardTag), 300),
                           repeated({0x26, 0xF4, 0xF4}, 300), category(1)}),
                     category(1), 1, 0});
    return cases;
}

TEST(RebuildScanTest, KnownDamageGivesTheRecordsThatCanBeDelimited) {
    for (const ScanCase& c : knownDamage()) {
        SCOPED_TRACE(c.name);
        // The reference is checked against the hand-made result first. If only this part fails,
        // the case or plainScan is wrong; if only the part below fails, the scan under test is.
        const ScanResult plain = plainScan(c.file);
        EXPECT_TRUE(plain.bytes == c.expected) << "the reference disagrees with the case";
        EXPECT_EQ(plain.categories, c.categories);
        EXPECT_EQ(plain.cards, c.cards);

        const ScanRun run = runScan(c.file);
        ASSERT_TRUE(run.ok);
        EXPECT_TRUE(run.result.bytes == c.expected);
        EXPECT_EQ(run.result.categories, c.categories);
        EXPECT_EQ(run.result.cards, c.cards);
    }
}

TEST(RebuildScanTest, TinyFilesGiveNothingAndReadNothingPastTheirEnd) {
    const std::vector<Bytes> patterns = {
        filler(12), Bytes(12, 0), repeated(tagBytes(format::kCategoryTag), 3),
        repeated(tagBytes(format::kCardTag), 3), repeated({0x26, 0xF4, 0xF4}, 4)};
    for (const Bytes& pattern : patterns) {
        // Sizes 0 to 4 never enter the search loop, because position + 4 must be below size. From
        // 5 to 10 a tag can be seen, but no candidate reaches the 252 bytes of a record. A bound
        // written as size - 4 would wrap for sizes 0 to 3.
        for (std::size_t size = 0; size <= 10; ++size) {
            SCOPED_TRACE("size " + std::to_string(size));
            const Bytes file = firstBytes(pattern, size);
            const ScanRun run = runScan(file);
            ASSERT_TRUE(run.ok);
            EXPECT_TRUE(run.result.bytes.empty());
            EXPECT_EQ(run.result.categories + run.result.cards, 0u);
            expectSameAsPlainScan(file);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Randomly damaged files.

class DamagedFileMaker {
public:
    explicit DamagedFileMaker(std::uint32_t seed) : rng_(seed) {}

    // Builds a header, then up to 24 records with damage, stray bytes and tag runs mixed in, and
    // sometimes cuts the result off. Everything is drawn from one generator, so adding or moving a
    // draw changes the rest of the file for a given seed.
    Bytes make() {
        Bytes file = chance(80) ? newHeader() : randomBytes(format::kHeaderSize);
        if (chance(20)) putTag(file);
        const std::size_t records = below(25);
        for (std::size_t i = 0; i < records; ++i) {
            Bytes r = record(static_cast<std::uint32_t>(0xD001 + i));
            if (chance(35)) damage(r);
            append(file, r);
            if (chance(10)) append(file, randomBytes(1 + below(300)));
            if (chance(8)) append(file, tagRun());
        }
        // The new size runs from 0 to the full size, so the cut can fall inside a record or the
        // header, or leave an empty file.
        if (chance(20)) file.resize(below(file.size() + 1));
        return file;
    }

private:
    std::size_t below(std::size_t n) {
        // Gives 0 to n - 1. n must not be 0, or n - 1 wraps to the largest value. The standard
        // does not fix how the distribution uses the generator, so a seed can give another file
        // with a different standard library.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    static void append(Bytes& to, const Bytes& bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }

    Bytes randomBytes(std::size_t count) {
        Bytes out(count);
        for (auto& b : out) b = static_cast<std::uint8_t>(below(256));
        return out;
    }

    std::uint32_t randomTag() { return chance(50) ? format::kCategoryTag : format::kCardTag; }

    void putTag(Bytes& bytes) {
        // Four bytes are needed for a tag, and size - 3 would wrap for fewer than three. With
        // exactly four the only offset is 0. The tag overwrites bytes, so the length stays the
        // same.
        if (bytes.size() < 4) return;
        store::putU32(bytes.data() + below(bytes.size() - 3), randomTag());
    }

    Bytes record(std::uint32_t id) {
        if (chance(40)) return category(id);
        Bytes payload = randomBytes(chance(10) ? below(4000) : below(400));
        if (chance(25)) putTag(payload);
        return card(id, payload);
    }

    // Expects a full record as built by record(): cutting draws below its size, and the length
    // write needs the fixed part to be there. The new lengths, inserted bytes and planted tags are
    // random, so some damage may leave a record that still scans.
    void damage(Bytes& r) {
        switch (below(5)) {
            case 0:
                r.resize(below(r.size()));
                break;
            case 1:
                // On a card this makes the stored length wrong, which the scan must put right. On
                // a category the same offset holds other data, which must be copied unchanged.
                store::putU32(r.data() + format::card::kPayloadLength,
                              static_cast<std::uint32_t>(below(5000)));
                break;
            case 2:
                for (std::size_t flips = 1 + below(4); flips > 0; --flips) {
                    // Four times in ten the byte is picked from the first four, the tag. An even
                    // spread over 252 or more bytes would seldom hit it, and few records would
                    // lose their start.
                    const std::size_t at = chance(40) ? below(4) : below(r.size());
                    // The XOR value is 1 to 255 and not 0, so each step really changes its byte.
                    r[at] = static_cast<std::uint8_t>(r[at] ^ (1 + below(255)));
                }
                break;
            case 3: {
                const Bytes junk = randomBytes(1 + below(200));
                // The position may equal the size, so junk can land before the record, inside it
                // or behind it. These cases differ: junk inside or behind a category loses it,
                // while in a card's payload it only makes the payload longer.
                r.insert(r.begin() + static_cast<std::ptrdiff_t>(below(r.size() + 1)), junk.begin(),
                         junk.end());
                break;
            }
            default:
                putTag(r);
                break;
        }
    }

    Bytes tagRun() {
        const std::vector<Bytes> patterns = {
            tagBytes(format::kCategoryTag),
            tagBytes(format::kCardTag),
            {0x26, 0xF4, 0xF4},
            {0x40, 0x4F, 0x4F},
            join({tagBytes(format::kCategoryTag), tagBytes(format::kCardTag)})};
        // The three-byte patterns form tags only by sharing a byte with their next repetition, so
        // a single repetition holds no whole tag unless the following bytes complete it.
        return repeated(patterns[below(patterns.size())], 1 + below(200));
    }

    std::mt19937 rng_;
};

TEST(RebuildScanTest, RandomlyDamagedFilesGiveWhatThePlainScanGives) {
    std::uint32_t categories = 0;
    std::uint32_t cards = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Bytes file = DamagedFileMaker(seed).make();
        expectSameAsPlainScan(file);
        // The totals come from the reference, so they measure the generated files and not the scan
        // under test. More than 400 over 400 files means above one record of each kind per file on
        // average.
        const ScanResult plain = plainScan(file);
        categories += plain.categories;
        cards += plain.cards;
    }
    // The generator must leave records to find, or the comparison proves little.
    EXPECT_GT(categories, 400u);
    EXPECT_GT(cards, 400u);
}

// ---------------------------------------------------------------------------------------------
// Large files: block boundaries, a payload larger than a block, and the number of calls.

TEST(RebuildScanTest, RecordsAcrossTheFirstBlockBoundary) {
    // A card placed so that its tag or its fixed part straddles the end of the first block.
    const int placements[] = {-260, -252, -251, -130, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4};
    for (const int shift : placements) {
        SCOPED_TRACE("card at block end " + std::to_string(shift));
        const auto cardAt = static_cast<std::size_t>(static_cast<std::int64_t>(kBlock) + shift);
        // The first card's payload is sized so that header, fixed part and payload add up to
        // cardAt, which puts the second card exactly there.
        const std::size_t leadPayload = cardAt - format::kHeaderSize - format::kRecordSize;
        const Bytes file = join({newHeader(), card(1, filler(leadPayload)), card(2, filler(300)),
                                 category(3), card(4, {})});
        const ScanRun run = runScan(file);
        ASSERT_TRUE(run.ok);
        EXPECT_TRUE(run.result.bytes == withoutHeader(file));
        EXPECT_EQ(run.result.categories, 1u);
        EXPECT_EQ(run.result.cards, 3u);
    }
}

TEST(RebuildScanTest, TagStraddlingABlockBoundaryInsideAPayloadCutsIt) {
    // The tag covers four bytes, so it is split for kBlock - 3 to kBlock - 1 and lies on one side
    // for the other offsets. It cuts card 1, and what follows is long enough to be kept as a card
    // of its own, with old payload bytes as its fixed part.
    for (std::size_t at = kBlock - 6; at <= kBlock + 2; ++at) {
        SCOPED_TRACE("tag at " + std::to_string(at));
        Bytes file = join({newHeader(), card(1, filler(kBlock + 1000)), category(2)});
        store::putU32(file.data() + at, format::kCardTag);
        expectSameAsPlainScan(file);
    }
}

TEST(RebuildScanTest, PayloadLargerThanABlockIsCopiedWhole) {
    const Bytes big = filler(2 * kBlock + kBlock / 2, 5);
    const Bytes file =
        join({newHeader(), category(1), card(2, big), card(3, filler(700)), category(4)});
    const ScanRun run = runScan(file);
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.result.bytes == withoutHeader(file));
    EXPECT_EQ(run.result.categories, 2u);
    EXPECT_EQ(run.result.cards, 2u);
    expectBlockWiseCalls(run, file.size());

    // The same file with a wrong length field and a tag deep inside the big payload.
    Bytes damaged = file;
    const std::size_t bigCard = format::kHeaderSize + format::kRecordSize;
    // The scan must replace this 12 by the distance from the start of the payload to the planted
    // tag, kBlock + 12345, which it can know only after looking through more than a block.
    store::putU32(damaged.data() + bigCard + format::card::kPayloadLength, 12);
    store::putU32(damaged.data() + bigCard + format::kRecordSize + kBlock + 12345,
                  format::kCategoryTag);
    expectSameAsPlainScan(damaged);
}

TEST(RebuildScanTest, ManySmallRecordsAreReadAndWrittenInBlocks) {
    Bytes file = newHeader();
    for (std::uint32_t id = 1; file.size() < 3 * kBlock; ++id) {
        // Every fifth record is a category, and card payloads run from 0 to 384 bytes in steps of
        // four: id 97 gives an empty one, id 98 four bytes. The changing sizes let records meet
        // the block ends at varying places.
        const Bytes r = id % 5 == 0 ? category(id)
                                    : card(id, filler(id % 97 * 4, static_cast<std::uint8_t>(id)));
        file.insert(file.end(), r.begin(), r.end());
    }
    const ScanRun run = runScan(file);
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.result.bytes == withoutHeader(file));
    expectBlockWiseCalls(run, file.size());
}

TEST(RebuildScanTest, FileFullOfTagBytesIsReadInBlocksAndGivesNothing) {
    // Worst case for the look-ahead: a candidate starts every few bytes over about three blocks,
    // and each is rejected after one step forward. A scan that read the file anew for each
    // candidate would go far beyond the allowed number of reads.
    const Bytes file = join({repeated(tagBytes(format::kCategoryTag), kBlock / 4),
                             repeated({0x26, 0xF4, 0xF4}, kBlock / 3),
                             repeated(tagBytes(format::kCardTag), kBlock / 4)});
    const ScanRun run = runScan(file);
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.result.bytes.empty());
    expectBlockWiseCalls(run, file.size());
    expectSameAsPlainScan(file);
}

TEST(RebuildScanTest, FailedReadGivesNone) {
    MemoryFileSystem files;
    files.setBytes("source", join({newHeader(), category(1)}));
    auto source = files.openExclusive("source");
    auto target = files.createNew("copy");
    store::BlockWriter out(*target);
    // Switched on only after both files are open, so that the failure falls on the scan's own
    // reads.
    files.failReads(true);
    EXPECT_FALSE(store::rebuildScan(*source, files.bytes("source").size(), out).has_value());
}

// ---------------------------------------------------------------------------------------------
// The copy's name.

TEST(RebuildCopyPathTest, FolderTitleAndSuffix) {
    // Only the last extension is replaced, so archive.2024.stw keeps its .2024. A dot in a folder
    // name is not taken for an extension, and neither is the leading dot of .hidden. A name that
    // already ends in _new gets a second one.
    const struct {
        const char* wallet;
        const char* copy;
    } cases[] = {
        {"/wallets/home.stw", "/wallets/home_new.stw"},
        {"home.stw", "home_new.stw"},
        {"rel/dir/home.stw", "rel/dir/home_new.stw"},
        {"/wallets/home", "/wallets/home_new.stw"},
        {"/wal.lets/home", "/wal.lets/home_new.stw"},
        {"/wallets/archive.2024.stw", "/wallets/archive.2024_new.stw"},
        {"/wallets/home_new.stw", "/wallets/home_new_new.stw"},
        {"/wallets/.hidden", "/wallets/.hidden_new.stw"},
    };
    for (const auto& c : cases) EXPECT_EQ(store::rebuildCopyPath(c.wallet), c.copy) << c.wallet;
}

// ---------------------------------------------------------------------------------------------
// Rebuilding an open wallet.

class CountingCompanion : public store::CompanionNotifier {
public:
    int released = 0;
    void walletFileReleased() override { ++released; }
};

// Passes everything to the memory file system but says that one other path names the same
// file, as a link would.
class AliasingFileSystem : public ForwardingFileSystem {
public:
    AliasingFileSystem(MemoryFileSystem& inner, std::string a, std::string b)
        : ForwardingFileSystem(inner), a_(std::move(a)), b_(std::move(b)) {}

    bool sameFile(const std::string& x, const std::string& y) override {
        // Holds for both argument orders, so the test does not depend on which path the rebuild
        // passes first. Other pairs go to the real comparison.
        return (x == a_ && y == b_) || (x == b_ && y == a_) || inner_.sameFile(x, y);
    }

private:
    std::string a_;
    std::string b_;
};

class RebuildWalletTest : public WalletTest {
protected:
    static constexpr const char* kCopyPath = "/wallets/home_new.stw";

    CountingCompanion companion;

    void SetUp() override {
        WalletTest::SetUp();
        // Replaces the wallet from the base fixture with one that reports to the counting
        // companion. It has to happen before a wallet is created or opened, since the tests use
        // that same object.
        wallet = std::make_unique<store::WalletFile>(
            store::WalletServices{files, clock, host, &companion});
    }

    // Two categories, one protected, and three cards, one of them enciphered. No payload holds
    // tag bytes, so the file is its own rebuilt copy.
    void fillWallet() {
        createWallet();
        const std::uint32_t plain = wallet->addCategory(u"Personal", 500, 0, 1);
        const std::uint32_t secret = wallet->addCategory(u"Banking", 501, 1, 2);
        ASSERT_NE(plain, 0u);
        ASSERT_NE(secret, 0u);
        appendCard(plain, bytesOf("first card payload, plain text"), false);
        appendCard(plain, {}, false);
        appendCard(secret, bytesOf("PIN 1234 and a password"), true);
        // Proves the precondition of the equality tests: the scan finds these records and nothing
        // else. Should the enciphered payload happen to contain a tag, it fails here and not in a
        // confusing place later.
        ASSERT_EQ(plainScan(files.bytes(kPath)).bytes, withoutHeader(files.bytes(kPath)));
    }

    void expectNoMessage() { EXPECT_TRUE(host.shown.empty()); }
};

TEST_F(RebuildWalletTest, UndamagedWalletGivesAnEqualCopyAndSaysSo) {
    fillWallet();
    // Must be a copy: bytes() gives access to the live content, so a reference would change along
    // with the file and the comparison below would prove nothing.
    const Bytes before = files.bytes(kPath);

    const auto report = store::rebuildWallet(*wallet);

    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->copyPath, kCopyPath);
    EXPECT_EQ(report->categories, 2u);
    EXPECT_EQ(report->cards, 3u);
    EXPECT_TRUE(files.bytes(kCopyPath) == before);
    EXPECT_TRUE(files.bytes(kPath) == before);
    ASSERT_EQ(host.shown.size(), 1u);
    const store::Message& message = host.shown.front();
    EXPECT_EQ(message.textId, 590u);
    EXPECT_EQ(message.titleId, 501u);
    EXPECT_EQ(message.icon, store::MessageIcon::Information);
    const std::vector<store::MessageArg> args{std::string(kCopyPath), std::uint32_t{2},
                                              std::uint32_t{3}};
    EXPECT_EQ(message.args, args);
    EXPECT_EQ(host.textOf(message), "New wallet file written as:\n" + std::string(kCopyPath) +
                                        "\nCategories processed: 2\nCards processed: 3");
    // One notification for the finished copy, and the wallet stays open: the rebuild reads through
    // it without closing it.
    EXPECT_EQ(companion.released, 1);
    EXPECT_TRUE(wallet->isOpen());
}

TEST_F(RebuildWalletTest, DamagedWalletCopyIsItsHeaderAndTheScanOfTheWholeFile) {
    fillWallet();
    auto& bytes = files.bytes(kPath);
    const std::size_t secondCategory = format::kHeaderSize + format::kRecordSize;
    // Done before the junk goes in, because the insertion moves the records by 50 bytes and the
    // offset would miss. The broken tag also costs the first category: its next tag is now at
    // least 504 bytes on, not 252.
    bytes[secondCategory + 1] ^= 0xFF;  // the walk stops here
    const Bytes junk = filler(50);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(format::kHeaderSize), junk.begin(),
                 junk.end());
    const Bytes before = bytes;

    const auto report = store::rebuildWallet(*wallet);

    ASSERT_TRUE(report.has_value());
    const ScanResult plain = plainScan(before);
    // The header is taken over byte for byte, while the scan covers the whole file, header
    // included. The 50 junk bytes stand before the first tag and so do not reach the copy.
    EXPECT_TRUE(files.bytes(kCopyPath) ==
                join({firstBytes(before, format::kHeaderSize), plain.bytes}));
    EXPECT_EQ(report->categories, plain.categories);
    EXPECT_EQ(report->cards, plain.cards);
    EXPECT_EQ(report->cards, 3u);
    EXPECT_TRUE(files.bytes(kPath) == before);
}

TEST_F(RebuildWalletTest, StaleCopyIsReplacedWhole) {
    fillWallet();
    // Equality with the wallet shows that no tail of the old 0x40 bytes is left behind the new
    // content.
    files.setBytes(kCopyPath, Bytes(20000, 0x40));
    ASSERT_TRUE(store::rebuildWallet(*wallet).has_value());
    EXPECT_TRUE(files.bytes(kCopyPath) == files.bytes(kPath));
}

TEST_F(RebuildWalletTest, WalletPathWithoutFolderGivesACopyInTheSameFolder) {
    host.answers = {false, false};
    ASSERT_EQ(wallet->open("home.stw", kPassword), store::OpenResult::Created);
    const Bytes before = files.bytes("home.stw");

    const auto report = store::rebuildWallet(*wallet);

    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->copyPath, "home_new.stw");
    EXPECT_TRUE(files.bytes("home_new.stw") == before);
    EXPECT_TRUE(files.bytes("home.stw") == before);
}

TEST_F(RebuildWalletTest, RefusesWhenTheCopyWouldBeTheWalletItself) {
    // The copy's path does not exist as a file, yet it is reported to be the wallet. The refusal
    // must therefore come from sameFile and not from comparing path strings.
    AliasingFileSystem aliasing(files, kCopyPath, kPath);
    wallet = std::make_unique<store::WalletFile>(
        store::WalletServices{aliasing, clock, host, &companion});
    createWallet();
    const Bytes before = files.bytes(kPath);

    EXPECT_FALSE(store::rebuildWallet(*wallet).has_value());

    EXPECT_FALSE(files.exists(kCopyPath));
    EXPECT_TRUE(files.bytes(kPath) == before);
    expectNoMessage();
    EXPECT_EQ(companion.released, 0);
}

TEST_F(RebuildWalletTest, CopyHeldByAnotherProgramIsLeftAlone) {
    fillWallet();
    files.setBytes(kCopyPath, {1, 2, 3});
    // Kept in a variable so that the file stays open in exclusive mode while the rebuild runs.
    const auto holder = files.openExclusive(kCopyPath);

    EXPECT_FALSE(store::rebuildWallet(*wallet).has_value());

    EXPECT_EQ(files.bytes(kCopyPath), (Bytes{1, 2, 3}));
    expectNoMessage();
}

TEST_F(RebuildWalletTest, ClosedWalletIsNotRebuilt) {
    createWallet();
    wallet->close();
    // Reset after close, so that a notification sent by closing is not mistaken for one from the
    // rebuild.
    companion.released = 0;
    EXPECT_FALSE(store::rebuildWallet(*wallet).has_value());
    EXPECT_FALSE(files.exists(kCopyPath));
    expectNoMessage();
    EXPECT_EQ(companion.released, 0);
}

TEST_F(RebuildWalletTest, WalletShorterThanAHeaderLeavesNoCopy) {
    createWallet();
    // Shortens the file underneath the open wallet to less than a header, so the rebuild must
    // notice it from the file as it is now.
    files.bytes(kPath).resize(500);

    EXPECT_FALSE(store::rebuildWallet(*wallet).has_value());

    EXPECT_EQ(files.paths(), std::vector<std::string>{kPath});
    expectNoMessage();
    EXPECT_EQ(companion.released, 0);
}

TEST_F(RebuildWalletTest, FailedReadGivesNoneAndNoMessage) {
    fillWallet();
    files.failReads(true);
    EXPECT_FALSE(store::rebuildWallet(*wallet).has_value());
    files.failReads(false);
    // The wallet is the only path left, so neither a copy nor a half-written file under another
    // name remains.
    EXPECT_EQ(files.paths(), std::vector<std::string>{kPath});
    EXPECT_EQ(wallet->lastError(), store::FileError::Io);
    expectNoMessage();
}

TEST_F(RebuildWalletTest, EveryFailingMutationGivesNoneAndNoMessage) {
    fillWallet();
    const Bytes before = files.bytes(kPath);
    files.clearFaults();
    // A run without faults counts the changes a rebuild makes to the file system. The loop below
    // then fails each of them in turn, and the lower bound of 3 keeps it from passing with nothing
    // tried.
    ASSERT_TRUE(store::rebuildWallet(*wallet).has_value());
    const int mutations = files.mutationCount();
    ASSERT_GE(mutations, 3);  // writing the copy, making it durable, putting it in place
    const Bytes copy = files.bytes(kCopyPath);
    // The counting run has shown its success message, which would make expectNoMessage fail in the
    // first round.
    host.shown.clear();

    for (int failing = 1; failing <= mutations; ++failing) {
        SCOPED_TRACE("failing mutation " + std::to_string(failing));
        // Puts a known older copy in place for each round. It must survive the failure, which
        // rules out writing over the final name before the new content is complete.
        files.setBytes(kCopyPath, {7, 7, 7});
        files.clearFaults();
        files.failAtMutation(failing);
        companion.released = 0;

        EXPECT_FALSE(store::rebuildWallet(*wallet).has_value());

        expectNoMessage();
        EXPECT_TRUE(files.bytes(kPath) == before);
        // No new file is left, and the one that was at the copy's name is as it was.
        EXPECT_EQ(files.paths(), (std::vector<std::string>{kPath, kCopyPath}));
        EXPECT_EQ(files.bytes(kCopyPath), (Bytes{7, 7, 7}));
        EXPECT_EQ(companion.released, 0) << "there is no copy to pick up";
    }
    files.clearFaults();
    // After all those failures the same wallet object must still rebuild, and give the same bytes
    // as the first run.
    ASSERT_TRUE(store::rebuildWallet(*wallet).has_value());
    EXPECT_TRUE(files.bytes(kCopyPath) == copy);
}

TEST_F(RebuildWalletTest, LargeWalletWithBlockCrossingRecordsIsCopiedWhole) {
    createWallet();
    const std::uint32_t plain = wallet->addCategory(u"Personal", 500, 0, 1);
    // Payloads grow from 70001 to 70157 bytes. Each record's length is one more than a multiple of
    // four, so the card starts pass through every alignment. The last card alone is larger than a
    // block, and with the 40 before it the total is 41.
    for (int i = 0; i < 40; ++i)
        appendCard(plain, filler(70001 + 4 * i, static_cast<std::uint8_t>(i)), false);
    appendCard(plain, filler(kBlock + kBlock / 3), false);
    const Bytes before = files.bytes(kPath);

    const auto report = store::rebuildWallet(*wallet);

    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->categories, 1u);
    EXPECT_EQ(report->cards, 41u);
    EXPECT_TRUE(files.bytes(kCopyPath) == before);
}

}  // namespace
}  // namespace stashfolio::testing
