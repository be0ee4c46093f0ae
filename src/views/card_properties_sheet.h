#pragma once
// The card properties sheet: three pages from the resource library (526 appearance, 537
// picture, 545 sound) over a working copy of a card. The controls write into the copy as the
// user acts; only acceptance makes the caller keep it, so Cancel, closing the sheet and the
// inactivity lock discard every change.
//
// Every sub-dialog (icon chooser, colour chooser, file dialogs) may be closed by the lock. When
// the lock closed the sheet meanwhile it ends as cancelled; otherwise it registers itself again
// through the open hook it was run with.

#include <QDialog>
#include <QLabel>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/file_dialog_folder.h"
#include "store/wallet_host.h"
#include "ui/modal_dialog.h"
#include "views/open_card.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace stashfolio::ui {
class PaintedButton;
class ResourceLibrary;
}
namespace stashfolio::media {
class Artwork;
class CardFileDialog;
class CardPicture;
class CardSound;
}
namespace stashfolio::options {
class FontSet;
}

namespace stashfolio::views {

class CustomColours;
class FramedIconButton;
using ui::PaintedButton;

struct CardPropertiesServices {
    const ui::ResourceLibrary& library;
    options::FontSet& fonts;
    media::Artwork& artwork;
    ui::FileDialogFolder& fileFolder;
    CustomColours& colours;
    // Every command and page change (for the inactivity lock).
    std::function<void()> activity;
    // Tells the user over the sheet why the file chosen as the picture was refused.
    std::function<void(QWidget* owner, const store::Message& why)> showMessage = {};
};

// The copy the sheet edits: the card's values and the working picture and sound.
struct CardWorkingCopy {
    OpenCard& card;
    media::CardPicture& picture;
    media::CardSound& sound;
};

class CardPropertiesSheet {
public:
    static constexpr std::uint32_t kTitle = 20006;
    static constexpr int kAppearancePage = 526;
    static constexpr int kPicturePage = 537;
    static constexpr int kSoundPage = 545;

    // Page 1
    static constexpr int kIconButton = 1024;
    static constexpr int kIconCommand = 1005;
    static constexpr int kBackColourButton = 1019;
    static constexpr int kTextColourButton = 1022;
    static constexpr int kNotesBackColourButton = 1021;
    static constexpr int kNotesTextColourButton = 1023;
    static constexpr int kBoldValues = 1017;
    static constexpr int kBoldLabels = 1018;
    static constexpr int kZoomList = 1032;
    static constexpr int kLayoutList = 1036;
    static constexpr int kHiddenRuleList = 1035;
    static constexpr int kHiddenRuleLabel = 1047;
    // Page 2
    static constexpr int kPictureName = 1061;
    static constexpr int kChoosePicture = 1018;
    static constexpr int kRemovePicture = 1019;
    static constexpr int kFirstPlacementButton = 1020;  // 1020-1028: placements 1-9
    static constexpr int kTiledButton = 1060;
    static constexpr int kPreview = 1029;
    static constexpr int kCornerColourButton = 1030;
    // Page 3
    static constexpr int kSoundName = 1068;
    static constexpr int kChooseSound = 1065;
    static constexpr int kRemoveSound = 1066;
    static constexpr int kPlayButton = 1067;
    static constexpr int kStopButton = 1070;
    static constexpr int kPlayOnOpen = 1033;

    static constexpr std::uint32_t kFirstLayoutName = 331;   // 331-334
    static constexpr std::uint32_t kKeepZoomName = 335;
    static constexpr std::uint32_t kFirstHiddenRuleName = 336;  // 336-338
    static constexpr std::uint32_t kTiledText = 339;
    static constexpr std::uint32_t kSoundRemovedText = 340;
    static constexpr std::uint32_t kNoPictureText = 355;
    // Why a chosen picture file was refused, each with the file's name: it cannot be read, it
    // is empty, too large, not a picture that is shown, damaged.
    static constexpr std::uint32_t kPictureUnreadableText = 25400;
    static constexpr std::uint32_t kPictureEmptyText = 25401;
    static constexpr std::uint32_t kPictureTooLargeText = 25402;
    static constexpr std::uint32_t kPictureNotShownText = 25403;
    static constexpr std::uint32_t kPictureDamagedText = 25404;
    static constexpr std::uint32_t kPictureRefusedTitle = 25405;
    static constexpr std::uint32_t kOkText = 51590;
    static constexpr std::uint32_t kCancelText = 51591;
    static constexpr int kCardIcon = 5013;

    // The sheet over owner with the copy's values put in, not yet shown; null when a page or
    // one of its controls is missing. The services and the copy must outlive it.
    static std::unique_ptr<CardPropertiesSheet> create(const CardPropertiesServices& services, QWidget* owner,
                                                       CardWorkingCopy copy);
    ~CardPropertiesSheet();
    CardPropertiesSheet(const CardPropertiesSheet&) = delete;
    CardPropertiesSheet& operator=(const CardPropertiesSheet&) = delete;

    QDialog& dialog() const { return *dialog_; }
    QTabWidget& pages() const { return *tabs_; }
    // Runs the sheet: true when the user accepted it.
    bool exec(const ui::DialogOpenHook& onOpen = {});
    // The colour of the picture's top-left pixel as the preview last showed it.
    QColor cornerColour() const { return corner_; }

private:
    struct Pages;
    CardPropertiesSheet(const CardPropertiesServices& services, std::unique_ptr<QDialog> dialog, QTabWidget* tabs,
                        std::unique_ptr<Pages> pages, CardWorkingCopy copy);
    void connectAppearance();
    void connectPicture();
    void connectSound();
    void putAppearance();
    void showIcon();
    void showColours();
    void showPicture();
    void showPlacements();
    void showPreview();
    void showSound(const QString& name);

    void chooseIcon();
    void chooseColour(std::uint32_t& colour);
    void choosePicture();
    void removePicture();
    void setPlacement(int placement);
    void chooseSound();
    void removeSound();
    bool survivedSubDialog();
    // The path chosen in the file dialog, once the sheet is known to have survived it.
    std::optional<std::string> chosenFile(media::CardFileDialog& files);
    void activity() const;

    CardPropertiesServices s_;
    std::unique_ptr<QDialog> dialog_;
    QTabWidget* tabs_;
    std::unique_ptr<Pages> p_;
    CardWorkingCopy copy_;
    QColor corner_;
    ui::DialogOpenHook onOpen_;
    bool ended_ = false;
};

}  // namespace stashfolio::views
