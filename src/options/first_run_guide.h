#pragma once
// The first-run guide: a few pages of text that introduce a new user to wallets,
// categories, cards and locking. Start-up shows it, with no owner, on the first run and
// whenever Shift is held while the program starts. It does not take part in the inactivity
// lock: no wallet is open yet when it runs.
//
// Controls of dialog 578: 1009 the page text, 1040 Next, 1041 Back, 1 OK, 2 Cancel; 1042 is
// never shown and holds the caption OK takes on the last page. 1043, a check box on the last
// page, offers the automatic lock: ticked when the guide ends by OK, the program turns the
// lock on for the wallet it opens or creates next. Without an id: the page's
// heading "pageTitle" and the "Step 1 of 4" indicator "pageIndicator", whose text in the
// layout is the format of the indicator.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace stashfolio::ui {
class ResourceLibrary;
}

class QCheckBox;
class QLabel;
class QPushButton;

namespace stashfolio::options {

class FirstRunGuide {
public:
    static constexpr int kDialogId = 578;
    static constexpr int kPageCount = 4;
    static constexpr int kFirstPageText = 550;    // page p shows string 550 + p
    static constexpr int kFirstPageTitle = 57810;  // and the heading 57810 + p
    static constexpr int kPageTextControl = 1009;
    static constexpr int kNextButton = 1040;
    static constexpr int kBackButton = 1041;
    static constexpr int kFinishCaptionControl = 1042;
    static constexpr int kAutomaticLockBox = 1043;
    static constexpr int kOkButton = 1;
    static constexpr int kCancelButton = 2;

    // The guide on its first page, not yet shown; null when the resource library has no
    // usable layout for it.
    static std::unique_ptr<FirstRunGuide> create(const ui::ResourceLibrary& library,
                                                 QWidget* owner);

    ~FirstRunGuide();
    FirstRunGuide(const FirstRunGuide&) = delete;
    FirstRunGuide& operator=(const FirstRunGuide&) = delete;

    // Shows the guide modally until OK or Cancel ends it; the result is always 0.
    int exec();

    QDialog& dialog() const { return *dialog_; }
    int page() const { return page_; }
    // The offer of the automatic lock was taken: ticked, and the guide ended by OK.
    bool automaticLockChosen() const { return automaticLockChosen_; }

private:
    struct Controls {
        QLabel* text;
        QPushButton* next;
        QPushButton* back;
        QPushButton* ok;
        QPushButton* cancel;
        QLabel* pageTitle;      // optional, as are the page indicator and the lock offer
        QLabel* pageIndicator;
        QCheckBox* automaticLock;
    };

    FirstRunGuide(const ui::ResourceLibrary& library, std::unique_ptr<QDialog> dialog,
                  const Controls& controls);
    void connectButtons();
    void showPage(int page);

    std::unique_ptr<QDialog> dialog_;
    Controls controls_;
    std::array<QString, kPageCount> pageTexts_;
    std::array<QString, kPageCount> pageTitles_;
    QString okCaption_;
    QString finishCaption_;
    QString pageIndicatorFormat_;
    int page_ = 0;
    bool automaticLockChosen_ = false;
};

// Start-up's call: shows the guide over owner (none at start-up) and waits until it closes.
// Returns 0, also when the guide cannot be shown.
int runFirstRunGuide(const ui::ResourceLibrary& library, QWidget* owner);

}  // namespace stashfolio::options
