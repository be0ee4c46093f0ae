#pragma once
// The find dialog (dialog 518): the user types a text, finds the cards that contain it and
// picks one to go to. It lists the hits of the last search when it opens, so a search made
// before stays at hand; the hits live in the CardSearch, not in the dialog.

#include <QDialog>

#include <cstdint>
#include <memory>

#include "ui/modal_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}
namespace stashfolio::forms {
class CardSearch;
class FormCatalog;
}
namespace stashfolio::media {
class ImageList;
}
namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::options {

class FontSet;

struct SearchDialogServices {
    const ui::ResourceLibrary& library;
    const ui::Messages& messages;
    FontSet& fonts;
    const media::ImageList& smallIcons;
    const forms::FormCatalog& forms;
    forms::CardSearch& search;
    store::WalletFile& wallet;
};

class SearchDialog {
public:
    static constexpr int kDialogId = 518;
    static constexpr int kTextBox = 1051;
    static constexpr int kFindButton = 1049;
    static constexpr int kHitList = 1050;
    static constexpr int kStatusLabel = 1053;
    static constexpr int kGoToButton = 1059;
    static constexpr std::uint32_t kHitsStatus = 525;
    static constexpr std::uint32_t kNoHitsText = 526;
    static constexpr std::uint32_t kNoHitsTitle = 527;
    static constexpr std::uint32_t kStartStatus = 528;
    static constexpr std::uint32_t kUnknownFormName = 529;

    // Null when the layout is missing. The services must outlive the dialog.
    static std::unique_ptr<SearchDialog> create(const SearchDialogServices& services, QWidget* owner);
    ~SearchDialog();
    SearchDialog(const SearchDialog&) = delete;
    SearchDialog& operator=(const SearchDialog&) = delete;

    QDialog& dialog() const { return *dialog_; }
    // The id of the card the user picked; 0 when none was.
    std::uint32_t exec(const ui::DialogOpenHook& onOpen = {});

private:
    SearchDialog(const SearchDialogServices& services, std::unique_ptr<QDialog> dialog);
    bool bindControls();
    void connectControls();
    void showHits();
    void find();
    void pick();
    void focusChanged(QWidget* now);
    QString formName(std::uint32_t formId) const;

    SearchDialogServices s_;
    std::unique_ptr<QDialog> dialog_;
    QLineEdit* text_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QListWidget* hits_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* goTo_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* header_ = nullptr;
    std::uint32_t picked_ = 0;
};

}  // namespace stashfolio::options
