#pragma once
// The category dialog (dialog 519): the name, icon, protected mark and usual card form of a
// category, for a new category and for the properties of an existing one. The icon comes
// from the icon chooser, and name, icon and (when the user asks for it) the form from the
// ready-made categories. Marking or unmarking the category as protected while the wallet is
// locked asks for the wallet password first.
//
// Every chooser and prompt it opens may be cut short by the inactivity lock. When the lock
// closed this dialog meanwhile, it ends as cancelled; otherwise it registers itself again
// through the open hook it was run with.

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}
namespace stashfolio::media {
class ImageList;
}
namespace stashfolio::options {
class FontSet;
}

namespace stashfolio::views {

class FramedIconButton;

struct CategoryValues {
    std::string name;  // UTF-8, at most 63 UTF-16 units
    std::uint32_t icon = 0;
    bool isProtected = false;
    std::uint32_t defaultForm = 0;  // the form offered first for a new card; 0: none

    friend bool operator==(const CategoryValues&, const CategoryValues&) = default;
};

enum class CategoryDialogMode { New, Properties };

struct CategoryDialogServices {
    const ui::ResourceLibrary& library;
    const ui::Messages& messages;
    options::FontSet& fonts;
    const media::ImageList& smallIcons;  // the choosers' lists
    const media::ImageList& largeIcons;  // the icon button
    // Whether the wallet is locked now; empty counts as unlocked.
    std::function<bool()> walletLocked;
    // The password prompt (over dialog()): true when the password was given, which unlocks
    // the wallet. Empty counts as refused.
    std::function<bool()> confirmPassword;
};

class CategoryDialog {
public:
    static constexpr int kDialogId = 519;
    static constexpr int kNameEdit = 1074;
    static constexpr int kIconButton = 1024;
    static constexpr int kProtectedCheckBox = 1025;
    static constexpr int kFormList = 1026;
    static constexpr int kReadyMadeButton = 1023;
    static constexpr int kChooseIconCommand = 1005;  // the action "c1005" of the dialog
    static constexpr int kMaxNameLength = 63;

    static constexpr std::uint32_t kNewTitle = 104;
    static constexpr std::uint32_t kPropertiesTitle = 109;
    static constexpr std::uint32_t kNewReadyMadeText = 110;
    static constexpr std::uint32_t kPropertiesReadyMadeText = 111;
    static constexpr std::uint32_t kEmptyNameMessage = 503;
    static constexpr std::uint32_t kEmptyNameCaption = 504;
    static constexpr std::uint32_t kIconButtonTip = 51904;

    // The dialog over owner with the values put in, not yet shown; null when the layout or
    // one of its controls is missing. The services' references must outlive it.
    static std::unique_ptr<CategoryDialog> create(const CategoryDialogServices& services,
                                                  QWidget* owner, const CategoryValues& values,
                                                  CategoryDialogMode mode);
    ~CategoryDialog();
    CategoryDialog(const CategoryDialog&) = delete;
    CategoryDialog& operator=(const CategoryDialog&) = delete;

    QDialog& dialog() const { return *dialog_; }
    // Runs the dialog: the values the user accepted, or none when it was cancelled (Cancel,
    // Escape, the lock, or OK with an empty name in new mode). onOpen is called as it opens,
    // again after every chooser or prompt it survived, and is handed to the choosers.
    std::optional<CategoryValues> exec(const ui::DialogOpenHook& onOpen = {});

private:
    struct Controls {
        QLineEdit* name;
        FramedIconButton* icon;
        QCheckBox* isProtected;
        QComboBox* forms;
        QPushButton* readyMade;
    };

    CategoryDialog(const CategoryDialogServices& services, std::unique_ptr<QDialog> dialog,
                   Controls controls, const CategoryValues& values, CategoryDialogMode mode);
    void connectControls();
    void putValues();
    void fillFormList();
    void showIcon(std::uint32_t icon);
    void takeForm(std::uint32_t form);
    std::uint32_t selectedForm() const;

    void chooseIcon();
    void chooseReadyMade();
    void protectedClicked();
    void okPressed();
    // After a chooser or prompt: false when the lock closed the dialog meanwhile, else the
    // dialog registers again and it is true.
    bool survivedNestedDialog();

    CategoryDialogServices s_;
    std::unique_ptr<QDialog> dialog_;
    Controls c_;
    const CategoryValues start_;
    const CategoryDialogMode mode_;
    std::uint32_t icon_;
    std::uint32_t form_;  // taken when the form list has no selection
    ui::DialogOpenHook onOpen_;  // exec's hook while it runs
    std::optional<CategoryValues> accepted_;
    bool ended_ = false;  // the dialog finished during the current run
};

}  // namespace stashfolio::views
