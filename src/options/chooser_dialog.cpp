#include "options/chooser_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <utility>

#include "ui/resource_library.h"
#include "media/artwork.h"
#include "options/dialog_support.h"

namespace stashfolio::options {
namespace {

// The item data slot that holds an entry's number, apart from its text and icon; addEntry writes
// it and numberAt reads it.
constexpr int kNumberRole = Qt::UserRole;

}  // namespace

std::unique_ptr<ChooserDialog> ChooserDialog::load(const ui::ResourceLibrary& library, int id,
                                                   QWidget* owner, OkWithoutSelection rule) {
    std::unique_ptr<QDialog> dialog = loadDialogWindow(library, id, owner);
    if (!dialog) return nullptr;
    QDialog* d = dialog.get();
    auto* list = ui::control<QListWidget>(d, kListControl);
    auto* header = ui::control<QLabel>(d, kHeaderControl);
    auto* ok = ui::control<QPushButton>(d, kOkButton);
    auto* cancel = ui::control<QPushButton>(d, kCancelButton);
    if (!list || !header || !ok || !cancel) return nullptr;
    std::unique_ptr<ChooserDialog> chooser(
        new ChooserDialog(std::move(dialog), list, header, rule));
    chooser->connectControls(*ok, *cancel);
    return chooser;
}

ChooserDialog::ChooserDialog(std::unique_ptr<QDialog> dialog, QListWidget* list, QLabel* header,
                             OkWithoutSelection rule)
    : dialog_(std::move(dialog)), list_(list), header_(header), rule_(rule) {
    list_->setViewMode(QListView::ListMode);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(media::kSmallIconSize);
    // Lets Qt measure one item and use its size for the whole list, so entries must not differ in
    // height.
    list_->setUniformItemSizes(true);
    // One column, never wider than the list: long texts are cut rather than scrolled.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
}

ChooserDialog::~ChooserDialog() = default;

void ChooserDialog::connectControls(QPushButton& ok, QPushButton& cancel) {
    QDialog* d = dialog_.get();
    // The handler captures this, which is sound because the chooser cannot be copied or moved and
    // owns the dialog whose life bounds the connection.
    QObject::connect(&ok, &QPushButton::clicked, d, [this] { okPressed(); });
    QObject::connect(&cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(list_, &QListWidget::itemActivated, d, [this] { activated(); });
}

void ChooserDialog::addEntry(const QString& text, const QPixmap& image, std::uint32_t number) {
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(QIcon(image), text, list_);
    item->setData(kNumberRole, QVariant::fromValue(number));
}

void ChooserDialog::chooseEntry(int row) {
    QListWidgetItem* item = list_->item(row);
    // QListWidget::item gives null for a negative row or one past the end.
    if (!item) return;
    // ClearAndSelect makes the entry selected as well as current; OK looks at the selection alone.
    list_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    list_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

int ChooserDialog::entryCount() const {
    return list_->count();
}

std::optional<std::uint32_t> ChooserDialog::numberAt(int row) const {
    const QListWidgetItem* item = list_->item(row);
    if (!item) return std::nullopt;
    bool ok = false;
    const uint number = item->data(kNumberRole).toUInt(&ok);
    // A value that does not convert gives no number, so it cannot be mistaken for a real 0.
    return ok ? std::optional<std::uint32_t>(number) : std::nullopt;
}

// Reads the selection and not the current item, because Qt can have a current item that is not
// selected.
std::optional<int> ChooserDialog::selectedRow() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return list_->row(selected.front());
}

void ChooserDialog::takeRow(int row) {
    chosenRow_ = row;
    dialog_->accept();
}

void ChooserDialog::okPressed() {
    if (const auto row = selectedRow()) {
        takeRow(*row);
    } else if (rule_ == OkWithoutSelection::TakeFirst) {
        // The first entry counts as chosen although nothing is highlighted; exec then returns 0,
        // not an empty result.
        takeRow(0);
    } else {
        dialog_->reject();
    }
}

void ChooserDialog::activated() {
    if (const auto row = selectedRow()) takeRow(*row);
}

std::optional<int> ChooserDialog::exec(const ui::DialogOpenHook& onOpen) {
    chosenRow_.reset();
    // Only a laid-out list can centre its entry; the loop runs this once the dialog is up.
    QTimer::singleShot(0, dialog_.get(), [this] {
        if (QListWidgetItem* item = list_->currentItem()) {
            list_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        }
    });
    if (ui::execModal(*dialog_, onOpen) != QDialog::Accepted) return std::nullopt;
    return chosenRow_;
}

}  // namespace stashfolio::options
