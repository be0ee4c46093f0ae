#include "app/wallet_health.h"

#include <algorithm>
#include <chrono>

#include "app/health_report_dialog.h"
#include "health/generator.h"
#include "health/wallet_scan.h"
#include "store/wallet_file.h"
#include "store/wallet_host.h"
#include "views/password_generator_dialog.h"

namespace stashfolio::app {
WalletHealth::WalletHealth(WalletHealthServices services) : s_(std::move(services)) {}

std::optional<health::HealthFindings> WalletHealth::report(const std::optional<QString>& breachList) {
    std::optional<health::BreachList> list;
    std::optional<health::BreachListProblem> refused;
    if (breachList) {
        health::BreachList::Opened opened = health::BreachList::open(breachList->toStdString());
        if (opened.list) {
            list = std::move(opened.list);
        } else {
            refused = opened.problem;
        }
    }
    auto findings = health::checkWallet(s_.wallet, s_.forms, {health::dayOf(s_.clock.localNow()), health::kDefaultDaysAhead, list ? &*list : nullptr});
    if (findings && refused) {
        findings->breachCheck = health::BreachCheck::Refused;
        findings->breachProblem = refused;
    }
    return findings;
}

void WalletHealth::showReport() {
    if (!s_.wallet.isOpen()) return;
    // Protected cards are read only with the key: the prompt first, and without it the report
    // counts them as left out.
    if (s_.wallet.isLocked() && s_.unlock) s_.unlock();
    auto findings = report(std::nullopt);
    if (!findings) return;
    HealthReportDialog dialog(s_.strings, {}, &s_.owner);
    QString checkedList;
    HealthReportDialog::Actions actions;
    actions.goToCard = [this](std::uint32_t cardId) {
        if (s_.goToCard) s_.goToCard(cardId);
    };
    actions.checkBreaches = [this, &dialog, &checkedList] {
        const std::optional<QString> chosen = s_.chooseBreachList ? s_.chooseBreachList() : std::nullopt;
        if (!chosen) return;
        auto again = report(chosen);
        if (!again) return;
        checkedList = *chosen;
        dialog.show(*again, checkedList);
    };
    dialog.setActions(std::move(actions));
    dialog.show(*findings, checkedList);
    ui::execModal(dialog, s_.dialogOpened);
}

QString WalletHealth::expiryNote(const health::HealthFindings& findings) const {
    const auto soon = static_cast<std::uint32_t>(std::count_if(
        findings.expiring.begin(), findings.expiring.end(),
        [](const health::ExpiryFinding& finding) { return finding.state != health::ExpiryState::Unreadable; }));
    if (soon == 0) return {};
    const auto days = static_cast<std::uint32_t>(health::kDefaultDaysAhead);
    if (soon == 1) return QString::fromStdString(store::fillFormat(s_.strings(kOneExpiring), {days}));
    return QString::fromStdString(store::fillFormat(s_.strings(kManyExpiring), {soon, days}));
}

void WalletHealth::refreshNote() {
    if (!s_.setNote) return;
    if (!s_.wallet.isOpen()) return s_.setNote({}, {});
    // The note needs the dates alone: the secrets are not looked at for it.
    const auto findings = health::checkWallet(s_.wallet, s_.forms, {health::dayOf(s_.clock.localNow()), health::kDefaultDaysAhead, nullptr, false});
    const QString note = findings ? expiryNote(*findings) : QString();
    s_.setNote(note, [this] { showReport(); });
}

const std::vector<std::string>& WalletHealth::passphraseWords() {
    if (!words_) words_ = health::readWordList(health::passphraseWordLists(s_.programFolder));
    return *words_;
}

std::optional<std::string> WalletHealth::generateSecret(const QString& fieldLabel) {
    views::PasswordGeneratorDialog dialog(s_.strings, [this]() -> const std::vector<std::string>& { return passphraseWords(); },
                                          &s_.owner);
    if (!fieldLabel.isEmpty()) dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" – ") + fieldLabel);
    if (ui::execModal(dialog, s_.dialogOpened) != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace stashfolio::app
