#pragma once
// A wallet with a plain and a protected category and a card clipboard over the offscreen
// platform's clipboard, which every test starts empty; a second wallet under another
// password receives pasted cards from the first.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interchange/card_clipboard.h"
#include "views/card_fixtures.h"

namespace stashfolio::testing {

inline constexpr std::uint32_t kCreditCardForm = 500;

class ClipboardTest : public CardWalletTest {
protected:
    static constexpr const char* kOtherPath = "/wallets/other.stw";
    static constexpr const char* kOtherPassword = "other horse";

    QClipboard& clipboard = *QGuiApplication::clipboard();
    std::unique_ptr<interchange::CardClipboard> cards;
    std::uint32_t secrets = 0;  // a protected category of the wallet

    void SetUp() override {
        CardWalletTest::SetUp();
        clipboard.clear();
        cards = std::make_unique<interchange::CardClipboard>(clipboard, forms, resourceText);
        secrets = records->addCategory("Secrets", kCreditCardForm, 1, 4);
    }

    void TearDown() override { clipboard.clear(); }

    std::uint32_t writeCard(std::uint32_t categoryId, std::uint32_t form, std::u16string_view name,
                            const std::vector<std::uint8_t>& payload, std::uint32_t icon = 7) {
        store::CardRecord record;
        record.setCategory(categoryId);
        record.setForm(form);
        record.setIcon(icon);
        record.setName(name);
        return records->writeCard(record, payload);
    }

    QByteArray privateData() const {
        const QMimeData* data = clipboard.mimeData();
        return data ? data->data(interchange::kCardMimeType) : QByteArray();
    }

    std::string clipboardText() const { return clipboard.text().toStdString(); }

    void putPrivateData(const QByteArray& block) {
        auto* data = new QMimeData;
        data->setData(interchange::kCardMimeType, block);
        clipboard.setMimeData(data);
    }

    // A second wallet, created with its own password, and its records.
    struct OtherWallet {
        std::unique_ptr<store::WalletFile> wallet;
        std::unique_ptr<store::WalletRecords> records;
    };
    OtherWallet openOtherWallet() {
        OtherWallet other{makeWallet(), nullptr};
        host.answers = {false, false};
        EXPECT_EQ(other.wallet->open(kOtherPath, kOtherPassword), store::OpenResult::Created);
        host.answers.clear();
        other.records = std::make_unique<store::WalletRecords>(*other.wallet, forms);
        return other;
    }
};

inline std::vector<std::uint8_t> blockBytes(const QByteArray& data) {
    return {data.begin(), data.end()};
}

}  // namespace stashfolio::testing
