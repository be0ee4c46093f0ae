#include "app/earlier_versions.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/focus_keeper.h"
#include "platform/journal_recovery.h"
#include "ui/commands/command_ids.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "store/file_system.h"
#include "store/wallet_file.h"

namespace stashfolio::app {
namespace {

QString withoutAccelerator(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

EarlierVersionsDialog::EarlierVersionsDialog(const ui::ResourceLibrary& library,
                                             const std::vector<platform::EarlierVersion>& versions, QWidget* owner)
    : QDialog(owner), versions_(versions) {
    setWindowTitle(library.windowText(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(library.windowText(kExplanation), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({library.windowText(kDateColumn), library.windowText(kSizeColumn),
                            library.windowText(kCardsColumn), library.windowText(kSourceColumn)});
    const QLocale locale = QLocale::system();
    for (const auto& version : versions) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, locale.toString(QDateTime::fromSecsSinceEpoch(version.taken), QLocale::ShortFormat));
        row->setText(1, library.messageText(kBytes).replace(QLatin1String("%u"), locale.toString(qulonglong(version.size))));
        row->setText(2, version.damaged ? library.windowText(kDamaged) : locale.toString(version.cards));
        row->setText(3, library.windowText(version.source == platform::EarlierVersion::Source::SyncTool ? kSyncTool : kOurs));
        if (version.damaged) row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->setMinimumWidth(460);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(library.windowText(kRestoreButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(withoutAccelerator(library.windowText(kCancelButton)), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &EarlierVersionsDialog::selectionChanged);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosen()) accept();
    });
    // The newest whole version is offered first.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (!versions_[static_cast<std::size_t>(i)].damaged) {
            list_->setCurrentItem(list_->topLevelItem(i));
            break;
        }
    }
    selectionChanged();
}

void EarlierVersionsDialog::selectionChanged() { restore_->setEnabled(chosen().has_value()); }

std::optional<std::size_t> EarlierVersionsDialog::chosen() const {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    const int row = list_->indexOfTopLevelItem(selected.front());
    if (row < 0 || versions_[static_cast<std::size_t>(row)].damaged) return std::nullopt;
    return static_cast<std::size_t>(row);
}

bool EarlierVersions::carryOut(int command) {
    if (command != ui::commands::kRestoreVersion) return false;
    restoreEarlierVersion();
    return true;
}

std::string EarlierVersions::walletPath() const { return s_.files.resolvedPath(s_.wallet.path()); }

void EarlierVersions::restoreEarlierVersion() {
    if (!s_.wallet.isOpen()) return;
    FocusKeeper focus;
    const auto versions = s_.keeper.backups().list(walletPath(), s_.files);
    if (versions.empty()) {
        s_.messages.show(&s_.owner, kNoVersions, kProgramTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information});
        return;
    }
    EarlierVersionsDialog dialog(s_.library, versions, &s_.owner);
    if (ui::execModal(dialog, s_.dialogOpened) != QDialog::Accepted) return;
    const auto row = dialog.chosen();
    if (!row) return;
    if (s_.beforeChange) s_.beforeChange();
    const auto result = platform::restoreEarlierVersion(s_.wallet, versions[*row].path, s_.files);
    if (result == platform::RestoreResult::Restored && s_.contentChanged) s_.contentChanged();
    switch (result) {
        case platform::RestoreResult::Restored:
            s_.messages.show(&s_.owner, kRestored, kProgramTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information});
            break;
        case platform::RestoreResult::Damaged:
            s_.messages.show(&s_.owner, kVersionDamaged, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
            break;
        case platform::RestoreResult::Failed:
            s_.messages.show(&s_.owner, kRestoreFailed, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
            break;
    }
}

void EarlierVersions::offerMissingCards() {
    if (!s_.wallet.isOpen() || s_.wallet.isReadOnly()) return;
    const auto missing = platform::findMissing(s_.wallet, s_.keeper.journalOf(walletPath()).read());
    if (!missing || missing->cards.empty()) return;
    const auto count = static_cast<std::uint32_t>(missing->cards.size());
    const std::uint32_t question = count == 1 ? kOneMissingCard : kMissingCards;
    const ui::MessageAnswer answer = s_.messages.show(&s_.owner, question, kProgramTitle,
                                                  {ui::MessageButtons::YesNo, ui::MessageIcon::Question}, {count});
    if (answer != ui::MessageAnswer::Yes) return;
    if (!platform::putBack(s_.wallet, *missing)) {
        s_.messages.show(&s_.owner, kPutBackFailed, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
        return;
    }
    if (s_.contentChanged) s_.contentChanged();
}

void EarlierVersions::tell(platform::FileKeeper::Notice notice, const std::string& folder) const {
    const std::uint32_t text = notice == platform::FileKeeper::Notice::BackupsOff ? kBackupsOff : kJournalOff;
    s_.messages.show(&s_.owner, text, kProgramTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Warning}, {folder});
}

}  // namespace stashfolio::app
