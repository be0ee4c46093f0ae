#pragma once
// The common frame of the three choosers (icon, card form, predefined category): a dialog
// with header 1106, a one-column list 1027 of entries with a small icon and a number of
// their own, OK and Cancel. OK, or activating an entry (double-click or Enter), takes the
// selected entry; activating with nothing selected does nothing.

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "ui/modal_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace stashfolio::ui {
class ResourceLibrary;
}

namespace stashfolio::options {

class FontSet;

class ChooserDialog {
public:
    static constexpr int kListControl = 1027;

    // What OK does when no entry is selected: end as cancelled, or take the first entry.
    enum class OkWithoutSelection { Cancel, TakeFirst };

    // Layout id as a chooser, its list still empty; null without the list, the header, OK or
    // Cancel.
    static std::unique_ptr<ChooserDialog> load(const ui::ResourceLibrary& library, int id,
                                               QWidget* owner, OkWithoutSelection rule);
    ~ChooserDialog();
    ChooserDialog(const ChooserDialog&) = delete;
    ChooserDialog& operator=(const ChooserDialog&) = delete;

    QDialog& dialog() const { return *dialog_; }
    QListWidget& list() const { return *list_; }
    QLabel& header() const { return *header_; }

    void addEntry(const QString& text, const QPixmap& image, std::uint32_t number);
    // Selects the entry at row, makes it current and scrolls it into view; nothing for a row
    // outside the list.
    void chooseEntry(int row);
    int entryCount() const;
    // The number of the entry at row; none when the row or its number cannot be read.
    std::optional<std::uint32_t> numberAt(int row) const;

    // Runs the chooser; the row it ended with, or none when it was cancelled (by Cancel,
    // Escape, OK without a selection under the Cancel rule, or the lock).
    std::optional<int> exec(const ui::DialogOpenHook& onOpen);

private:
    ChooserDialog(std::unique_ptr<QDialog> dialog, QListWidget* list, QLabel* header,
                  OkWithoutSelection rule);
    void connectControls(QPushButton& ok, QPushButton& cancel);
    std::optional<int> selectedRow() const;
    void takeRow(int row);
    void okPressed();
    void activated();

    std::unique_ptr<QDialog> dialog_;
    QListWidget* list_;
    QLabel* header_;
    OkWithoutSelection rule_;
    std::optional<int> chosenRow_;
};

}  // namespace stashfolio::options
