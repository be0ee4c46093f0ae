#include "health/reused_secrets.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace stashfolio::health {

ReusedSecrets::ReusedSecrets() {
    if (sodium_init() < 0) std::abort();  // no source of randomness: nothing safe can follow
    randombytes_buf(key_.data(), key_.size());
}

ReusedSecrets::~ReusedSecrets() { sodium_memzero(key_.data(), key_.size()); }

std::size_t ReusedSecrets::DigestHash::operator()(const Digest& digest) const {
    // The digest is already uniformly random under the key.
    std::size_t value = 0;
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
}

void ReusedSecrets::add(SecretPlace place, std::string_view secret) {
    if (secret.empty()) return;
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), key_.data(), key_.size());
    auto [entry, added] = places_.try_emplace(digest);
    if (added) order_.push_back(digest);
    entry->second.push_back(place);
}

std::vector<std::vector<SecretPlace>> ReusedSecrets::groups() const {
    std::vector<std::vector<SecretPlace>> found;
    for (const Digest& digest : order_) {
        const std::vector<SecretPlace>& places = places_.at(digest);
        const bool inTwoCards = std::any_of(places.begin(), places.end(),
                                            [&](const SecretPlace& place) { return place.card != places.front().card; });
        if (inTwoCards) found.push_back(places);
    }
    return found;
}

}  // namespace stashfolio::health
