#include "app/health_report_dialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>

namespace stashfolio::app {
namespace {

constexpr int kCardIdRole = Qt::UserRole;

QString dateText(const std::chrono::year_month_day& day) {
    const QDate date(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                     static_cast<int>(static_cast<unsigned>(day.day())));
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

std::uint32_t passwordReasonText(health::WeakReason reason) {
    switch (reason) {
    case health::WeakReason::CommonWord: return HealthReportDialog::kFirstPasswordReason;
    case health::WeakReason::LookAlikeWord: return HealthReportDialog::kFirstPasswordReason + 1;
    case health::WeakReason::OwnWords: return HealthReportDialog::kFirstPasswordReason + 2;
    case health::WeakReason::Repeats: return HealthReportDialog::kFirstPasswordReason + 3;
    case health::WeakReason::Sequence: return HealthReportDialog::kFirstPasswordReason + 4;
    case health::WeakReason::KeyboardPattern: return HealthReportDialog::kFirstPasswordReason + 5;
    case health::WeakReason::Date: return HealthReportDialog::kFirstPasswordReason + 6;
    case health::WeakReason::None:
    case health::WeakReason::TooShort: break;
    }
    return HealthReportDialog::kFirstPasswordReason + 7;
}

std::uint32_t pinReasonText(health::PinWeakness weakness) {
    switch (weakness) {
    case health::PinWeakness::Repeated: return HealthReportDialog::kFirstPinReason;
    case health::PinWeakness::Sequential: return HealthReportDialog::kFirstPinReason + 1;
    case health::PinWeakness::Year: break;
    }
    return HealthReportDialog::kFirstPinReason + 2;
}

}  // namespace

HealthReportDialog::HealthReportDialog(ui::StringLookup strings, Actions actions, QWidget* owner)
    : QDialog(owner), strings_(std::move(strings)), actions_(std::move(actions)) {
    setWindowTitle(text(kTitle));
    tabs_ = new QTabWidget(this);
    tabs_->setAccessibleName(text(kTabsName));
    for (int page = 0; page < kPages; ++page) {
        lists_[page] = makeList();
        lists_[page]->setAccessibleName(text(kFirstListName + static_cast<std::uint32_t>(page)));
    }
    for (int page = 0; page < kBreachedPage; ++page) tabs_->addTab(lists_[page], QString());
    auto* breachPage = new QWidget(tabs_);
    auto* breachColumn = new QVBoxLayout(breachPage);
    breachState_ = new QLabel(breachPage);
    breachState_->setWordWrap(true);
    check_ = new QPushButton(text(kCheckButton), breachPage);
    QWidget::setTabOrder(check_, lists_[kBreachedPage]);  // the button shows above the list
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(breachState_, 1);
    stateRow->addWidget(check_, 0, Qt::AlignTop);
    breachColumn->addLayout(stateRow);
    breachColumn->addWidget(lists_[kBreachedPage], 1);
    tabs_->addTab(breachPage, QString());

    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(text(kCloseButton), QDialogButtonBox::RejectRole);
    auto* column = new QVBoxLayout(this);
    column->addWidget(tabs_, 1);
    column->addWidget(summary_);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(check_, &QPushButton::clicked, this, [this] {
        if (actions_.checkBreaches) actions_.checkBreaches();
    });
    resize(720, 420);
}

QString HealthReportDialog::text(std::uint32_t id) const { return QString::fromStdString(strings_(id)); }

QString HealthReportDialog::format(std::uint32_t id, const std::vector<store::MessageArg>& args) const {
    return QString::fromStdString(store::fillFormat(strings_(id), args));
}

QTreeWidget* HealthReportDialog::makeList() {
    auto* list = new QTreeWidget(this);
    list->setHeaderLabels({text(kCategoryColumn), text(kCardColumn), text(kFieldColumn), text(kFindingColumn)});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(true);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { rowActivated(item); });
    connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { rowActivated(item); });
    return list;
}

void HealthReportDialog::rowActivated(QTreeWidgetItem* item) {
    const QVariant card = item ? item->data(0, kCardIdRole) : QVariant();
    if (!card.isValid() || !actions_.goToCard) return;
    accept();
    actions_.goToCard(card.toUInt());
}

QTreeWidgetItem* HealthReportDialog::addRow(QTreeWidget& list, const health::HealthFindings& findings, std::size_t card,
                                            const forms::FormField& field, const QString& finding) {
    const health::CardPlace& place = findings.cards[card];
    auto* row = new QTreeWidgetItem(&list);
    row->setText(0, QString::fromStdString(place.categoryName));
    row->setText(1, QString::fromStdString(place.cardName));
    row->setText(2, QString::fromStdString(forms::shownLabel(field, strings_)));
    row->setText(3, finding);
    row->setData(0, kCardIdRole, place.cardId);
    return row;
}

QString HealthReportDialog::expiryText(const health::ExpiryFinding& finding) const {
    switch (finding.state) {
    case health::ExpiryState::Expired: return format(kExpired, {dateText(finding.lastDay).toStdString()});
    case health::ExpiryState::Expiring:
        return format(kExpires, {dateText(finding.lastDay).toStdString(), static_cast<std::uint32_t>(finding.daysLeft)});
    case health::ExpiryState::None:
    case health::ExpiryState::Unreadable: break;
    }
    return text(kUnreadableDate);
}

QString HealthReportDialog::weakText(const health::WeakFinding& finding) const {
    if (finding.pin) return text(pinReasonText(*finding.pin));
    return finding.password ? text(passwordReasonText(finding.password->reason)) : QString();
}

void HealthReportDialog::fillExpiring(const health::HealthFindings& findings) {
    for (const health::ExpiryFinding& finding : findings.expiring) {
        addRow(*lists_[kExpiringPage], findings, finding.card, finding.field, expiryText(finding));
    }
}

void HealthReportDialog::fillWeak(const health::HealthFindings& findings) {
    for (const health::WeakFinding& finding : findings.weak) {
        addRow(*lists_[kWeakPage], findings, finding.card, finding.field, weakText(finding));
    }
}

// Each group of cards that share a secret, one after the other; the finding says how many.
void HealthReportDialog::fillReused(const health::HealthFindings& findings) {
    for (const auto& group : findings.reused) {
        const QString shared = format(kSharedBy, {static_cast<std::uint32_t>(group.size())});
        for (const health::SecretFinding& finding : group) {
            addRow(*lists_[kReusedPage], findings, finding.card, finding.field, shared);
        }
    }
}

void HealthReportDialog::fillBreached(const health::HealthFindings& findings, const QString& breachList) {
    for (const health::BreachFinding& finding : findings.breached) {
        addRow(*lists_[kBreachedPage], findings, finding.card, finding.field,
               format(kTimesSeen, {std::to_string(finding.timesSeen)}));
    }
    switch (findings.breachCheck) {
    case health::BreachCheck::Skipped: breachState_->setText(text(kNotChecked)); break;
    case health::BreachCheck::Done: breachState_->setText(format(kCheckedAgainst, {breachList.toStdString()})); break;
    case health::BreachCheck::Refused:
        breachState_->setText(format(kListRefused, {std::to_string(findings.breachProblem ? findings.breachProblem->offset : 0)}));
        break;
    }
}

void HealthReportDialog::show(const health::HealthFindings& findings, const QString& breachList) {
    for (QTreeWidget* list : lists_) list->clear();
    fillExpiring(findings);
    fillWeak(findings);
    fillReused(findings);
    fillBreached(findings, breachList);
    const std::uint32_t tabTexts[kPages] = {kExpiringTab, kWeakTab, kReusedTab, kBreachedTab};
    for (int page = 0; page < kPages; ++page) {
        const int rows = lists_[page]->topLevelItemCount();
        tabs_->setTabText(page, format(tabTexts[page], {static_cast<std::uint32_t>(rows)}));
    }
    for (QTreeWidget* list : lists_) {
        for (int column = 0; column < 3; ++column) list->resizeColumnToContents(column);
    }
    summary_->setText(format(kSummary, {static_cast<std::uint32_t>(findings.cardsChecked),
                                        static_cast<std::uint32_t>(findings.damagedCards),
                                        static_cast<std::uint32_t>(findings.lockedCards)}));
}

}  // namespace stashfolio::app
