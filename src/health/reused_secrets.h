#pragma once
// Finding the same secret in more than one card without keeping the secrets: each value is
// reduced to a keyed hash (BLAKE2b under a key drawn at random for this finder alone), and
// only those hashes are compared. No hash outlives the finder or means anything without its
// key, which is wiped with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stashfolio::health {

// Which secret of which card: the caller's own numbering (a card's place in its list, and the
// field's place in the card).
struct SecretPlace {
    std::size_t card = 0;
    std::size_t field = 0;
};

class ReusedSecrets {
public:
    ReusedSecrets();
    ~ReusedSecrets();
    ReusedSecrets(const ReusedSecrets&) = delete;
    ReusedSecrets& operator=(const ReusedSecrets&) = delete;

    // Notes one secret; an empty one is no secret and is skipped.
    void add(SecretPlace place, std::string_view secret);

    // The groups of places whose secret is the same and that lie in at least two cards, each
    // group in the order the places were added, the groups by their first place.
    std::vector<std::vector<SecretPlace>> groups() const;

private:
    using Digest = std::array<std::uint8_t, 16>;
    struct DigestHash {
        std::size_t operator()(const Digest& digest) const;
    };

    std::array<std::uint8_t, 32> key_{};
    std::unordered_map<Digest, std::vector<SecretPlace>, DigestHash> places_;
    std::vector<Digest> order_;  // first sight of each digest
};

}  // namespace stashfolio::health
