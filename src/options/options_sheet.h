#pragma once
// The wallet options sheet: three pages from the resource library (511 security, 512 the
// settings new cards start with, 513 the custom forms file) over the caller's copies of the
// wallet's three settings blocks, which it changes in place as the user works.
//
// What is stored when: the two check boxes of page 1 that switch their controls, every colour
// choice and everything on page 3 at once; the other values of pages 1 and 2 when their page is
// left, which OK does for the page on show. Page 1 is not left while one of its numbers reads
// as 0. Cancel keeps what was stored before it: the caller writes the copies back in any case.

#include <QColor>
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "store/settings_blocks.h"
#include "ui/modal_dialog.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace stashfolio::ui {
class Messages;
class PaintedButton;
class ResourceLibrary;
}
namespace stashfolio::media {
class Artwork;
}

namespace stashfolio::options {

struct OptionsSheetServices {
    const ui::ResourceLibrary& library;
    const ui::Messages& messages;
    const media::Artwork& artwork;
    // The user's forms folder, whose "*.ccd" files page 3 offers.
    std::string formsFolder;
    // The colour chooser over owner, starting at current: the colour chosen, or current when
    // the user cancelled. When empty the colour buttons change nothing.
    std::function<QColor(QWidget* owner, QColor current)> chooseColour;
    // Makes a new custom forms file, over owner (page 3). May be empty.
    std::function<void(QWidget* owner)> newFormsFile;
    // Every command and notification of the pages (for the inactivity lock). May be empty.
    std::function<void()> activity;
};

// The caller's copies the sheet edits.
struct OptionsBlocks {
    store::SecuritySettings& security;
    store::CardViewDefaults& cardView;
    store::CustomFormsSetting& customForms;
};

class OptionsSheet {
public:
    static constexpr std::uint32_t kTitle = 20003;
    static constexpr int kSmallIcon = 5000;
    static constexpr int kSecurityPage = 511;
    static constexpr int kCardViewPage = 512;
    static constexpr int kCustomFormsPage = 513;

    // Page 1
    static constexpr int kAutoLock = 1004;
    static constexpr int kAutoLockMinutes = 1039;
    static constexpr int kLockOnly = 1006;
    static constexpr int kLockAndClose = 1007;
    static constexpr int kLockout = 1008;
    static constexpr int kAttemptsAllowed = 1012;
    static constexpr int kLockoutMinutes = 1011;
    static constexpr int kAskAtOpen = 1013;
    // Page 2
    static constexpr int kZoomList = 1032;
    static constexpr int kTextColourButton = 1022;
    static constexpr int kNotesTextColourButton = 1023;
    static constexpr int kBackColourButton = 1019;
    static constexpr int kNotesBackColourButton = 1021;
    static constexpr int kLayoutList = 1036;
    // Page 3
    static constexpr int kUseCustomForms = 1017;
    static constexpr int kFormsFileList = 1016;
    static constexpr int kNewFormsFile = 1003;

    static constexpr std::uint32_t kAutoLockMinutesZero = 204;
    static constexpr std::uint32_t kLockoutMinutesZero = 205;
    static constexpr std::uint32_t kAttemptsZero = 206;
    static constexpr std::uint32_t kMessageTitle = 500;
    static constexpr std::uint32_t kFirstLayoutName = 331;  // 331-334
    static constexpr std::uint32_t kNoFormsFile = 25015;
    static constexpr std::uint32_t kOkText = 51590;
    static constexpr std::uint32_t kCancelText = 51591;

    // The sheet over owner with the blocks' values put in, not yet shown, page 1 on top; null
    // when a page or one of its controls is missing. The services and the blocks must outlive
    // it. Page 3 reads the forms folder here: with no forms file in it, custom forms are
    // switched off in the copy at once.
    static std::unique_ptr<OptionsSheet> create(const OptionsSheetServices& services, QWidget* owner,
                                                OptionsBlocks blocks);
    ~OptionsSheet();
    OptionsSheet(const OptionsSheet&) = delete;
    OptionsSheet& operator=(const OptionsSheet&) = delete;

    QDialog& dialog() const { return *dialog_; }
    QTabWidget& pages() const { return *tabs_; }
    // Runs the sheet: true when the user accepted it with OK.
    bool exec(const ui::DialogOpenHook& onOpen = {});

private:
    struct Pages;
    // A number of page 1 that cannot be taken: its message and its edit.
    struct Refusal {
        std::uint32_t message;
        QLineEdit* edit;
    };

    OptionsSheet(const OptionsSheetServices& services, std::unique_ptr<QDialog> dialog, QTabWidget* tabs,
                 std::unique_ptr<Pages> pages, OptionsBlocks blocks);
    void connectSecurity();
    void connectCardView();
    void connectCustomForms();
    void putSecurity();
    void putCardView();
    void putCustomForms();
    void showColours();
    void enableAutoLock(bool on);
    void enableLockout(bool on);

    // What leaving a page stores; a refusal keeps page 1 open.
    std::optional<Refusal> leavePage(int page);
    std::optional<Refusal> leaveSecurity();
    void leaveCardView();
    void refuse(const Refusal& refusal);
    void pageChanged(int page);
    void okPressed();

    void chooseColour(std::uint32_t& colour);
    void useCustomFormsClicked(bool on);
    void storeFormsFileName(int entry);
    void activity() const;

    OptionsSheetServices s_;
    std::unique_ptr<QDialog> dialog_;
    QTabWidget* tabs_;
    std::unique_ptr<Pages> p_;
    OptionsBlocks blocks_;
    int shownPage_ = 0;
};

}  // namespace stashfolio::options
