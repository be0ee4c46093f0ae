// The keyring store against a real Secret Service. It runs only where scripts/keyring-test
// starts it: in a private D-Bus session with an unlocked keyring daemon and
// STASHFOLIO_KEYRING_TEST=1; everywhere else it is skipped before it touches the bus.

#include "platform/keyring_key_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <string_view>

namespace stashfolio::platform {
namespace {

bool keyringSessionAsked() {
    const char* asked = std::getenv("STASHFOLIO_KEYRING_TEST");
    return asked != nullptr && std::string_view(asked) == "1" &&
           hasSessionBus(XdgEnvironment::ofProcess());
}

TEST(KeyringSession, KeepsAKeyAndGivesItBack) {
    if (!keyringSessionAsked()) GTEST_SKIP() << "needs scripts/keyring-test";
    int argc = 1;
    char name[] = "keyring_session_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    KeyringKeyStore keyring(true);
    const auto first = keyring.load();
    ASSERT_NE(first.state, SealKeyStore::State::Unavailable);
    SealKey key = first.key;
    if (first.state == SealKeyStore::State::Absent) {
        key = SealKey::random();
        ASSERT_TRUE(keyring.save(key));
    }
    const auto again = KeyringKeyStore(true).load();
    ASSERT_EQ(again.state, SealKeyStore::State::Found);
    EXPECT_EQ(again.key.bytes(), key.bytes());
}

}  // namespace
}  // namespace stashfolio::platform
