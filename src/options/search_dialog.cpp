#include "options/search_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "forms/card_forms.h"
#include "forms/card_search.h"
#include "media/artwork.h"
#include "media/image_list.h"
#include "options/dialog_support.h"
#include "store/wallet_host.h"

namespace stashfolio::options {
namespace {

// The item carries its card id here, so pick needs neither the row nor the text, which two cards
// can share.
constexpr int kCardIdRole = Qt::UserRole;

}  // namespace

std::unique_ptr<SearchDialog> SearchDialog::create(const SearchDialogServices& services, QWidget* owner) {
    std::unique_ptr<QDialog> dialog = loadDialogWindow(services.library, kDialogId, owner);
    if (!dialog) return nullptr;
    std::unique_ptr<SearchDialog> made(new SearchDialog(services, std::move(dialog)));
    // This must come first: connectControls and showHits use the control pointers without a check.
    // On failure made goes out of scope and takes the window with it.
    if (!made->bindControls()) return nullptr;
    made->connectControls();
    made->showHits();
    return made;
}

SearchDialog::SearchDialog(const SearchDialogServices& services, std::unique_ptr<QDialog> dialog)
    : s_(services), dialog_(std::move(dialog)) {}

SearchDialog::~SearchDialog() = default;

bool SearchDialog::bindControls() {
    QDialog* d = dialog_.get();
    text_ = ui::control<QLineEdit>(d, kTextBox);
    findButton_ = ui::control<QPushButton>(d, kFindButton);
    hits_ = ui::control<QListWidget>(d, kHitList);
    status_ = ui::control<QLabel>(d, kStatusLabel);
    goTo_ = ui::control<QPushButton>(d, kGoToButton);
    close_ = ui::control<QPushButton>(d, kCancelButton);
    header_ = ui::control<QLabel>(d, kHeaderControl);
    if (!text_ || !findButton_ || !hits_ || !status_ || !goTo_ || !close_ || !header_) return false;
    styleHeader(*header_, s_.fonts, true);
    text_->setMaxLength(63);
    hits_->setSelectionMode(QAbstractItemView::SingleSelection);
    hits_->setIconSize(media::kSmallIconSize);
    hits_->setUniformItemSizes(true);
    hits_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hits_->setTextElideMode(Qt::ElideRight);
    status_->setText(s_.library.windowText(kStartStatus));
    findButton_->setEnabled(false);
    findButton_->setDefault(true);
    return true;
}

void SearchDialog::connectControls() {
    QDialog* d = dialog_.get();
    QObject::connect(text_, &QLineEdit::textChanged, d,
                     [this](const QString& text) { findButton_->setEnabled(!text.isEmpty()); });
    QObject::connect(findButton_, &QPushButton::clicked, d, [this] { find(); });
    QObject::connect(goTo_, &QPushButton::clicked, d, [this] { pick(); });
    QObject::connect(hits_, &QListWidget::itemActivated, d, [this] { pick(); });
    QObject::connect(close_, &QPushButton::clicked, d, &QDialog::reject);
    // The signal is application-wide and also reports widgets of other windows, which focusChanged
    // passes over. With d as context the connection ends with the dialog.
    QObject::connect(qApp, &QApplication::focusChanged, d, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

// The button that Enter presses follows the focus: Find from the text, Go To from the list.
void SearchDialog::focusChanged(QWidget* now) {
    if (now == text_) {
        findButton_->setDefault(true);
    } else if (now == hits_) {
        goTo_->setDefault(true);
    }
}

// An id the catalog does not know gets the text of string 529. A known form shows its resource
// string when nameString is not 0, else its own stored name, read as UTF-8.
QString SearchDialog::formName(std::uint32_t formId) const {
    const forms::CardForm* form = s_.forms.findForm(formId);
    if (!form) return s_.library.windowText(kUnknownFormName);
    return form->nameString != 0 ? s_.library.windowText(form->nameString) : QString::fromStdString(form->name);
}

// The hits of the last search, the first one selected; with none the list and Go To rest.
void SearchDialog::showHits() {
    hits_->clear();
    const std::size_t count = s_.search.resultCount();
    for (std::size_t i = 0; i < count; ++i) {
        const forms::SearchResult& hit = *s_.search.resultAt(i);
        // A hit named Gym on a form named Membership is listed as "Gym (Membership)".
        const std::string text =
            store::fillFormat("%s (%s)", {hit.name, formName(hit.formId).toStdString()});
        // Passing hits_ as the parent appends the item and makes the list its owner, so the clear
        // above deletes it on the next search.
        auto* item = new QListWidgetItem(QIcon(s_.smallIcons.image(int(hit.icon))), QString::fromStdString(text), hits_);
        item->setData(kCardIdRole, QVariant::fromValue(hit.cardId));
    }
    const bool any = count > 0;
    hits_->setEnabled(any);
    status_->setEnabled(any);
    goTo_->setEnabled(any);
    if (any) hits_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void SearchDialog::find() {
    const QString text = text_->text();
    if (text.isEmpty()) return;
    s_.search.search(text.toStdString(), s_.wallet);
    showHits();
    if (s_.search.resultCount() > 0) {
        status_->setText(s_.library.windowText(kHitsStatus));
        hits_->setFocus();
        return;
    }
    s_.messages.show(dialog_.get(), kNoHitsText, kNoHitsTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information});
}

void SearchDialog::pick() {
    const QList<QListWidgetItem*> selected = hits_->selectedItems();
    // With no row selected the dialog is still accepted, but the 0 tells the caller that no card
    // was picked.
    picked_ = selected.isEmpty() ? 0 : selected.front()->data(kCardIdRole).toUInt();
    dialog_->accept();
}

std::uint32_t SearchDialog::exec(const ui::DialogOpenHook& onOpen) {
    picked_ = 0;
    text_->setFocus();
    if (ui::execModal(*dialog_, onOpen) != QDialog::Accepted) return 0;
    return picked_;
}

}  // namespace stashfolio::options
