#include "views/card_properties_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "ui/painted_button.h"
#include "ui/resource_library.h"
#include "ui/stand_in.h"
#include "ui/sheet_pages.h"
#include "media/artwork.h"
#include "media/card_picture.h"
#include "media/card_sound.h"
#include "media/image_list.h"
#include "media/picture_file_dialog.h"
#include "media/sound_file_dialog.h"
#include "media/whole_file.h"
#include "options/font_set.h"
#include "options/icon_chooser.h"
#include "store/text.h"
#include "views/colour_chooser.h"
#include "views/framed_icon_button.h"

namespace stashfolio::views {
namespace {

constexpr const char* kZoomNames[] = {"75%", "100%", "150%", "200%", "300%"};
// The index of the entry that follows the five percentages, so valid zoom choices run from 0 to 5.
constexpr int kKeepZoomChoice = 5;
constexpr int kLayoutCount = 4;
constexpr int kHiddenRuleCount = 3;
// The button array counts from 0 and the placements from 1: button 0 sets placement 1 and button 9
// sets placement 10.
constexpr int kPlacementCount = 10;
const char kNoSoundYet[] = "<no sound selected>";

using ui::colourFace;
using ui::imageFace;
using ui::PaintedButton;
using ui::replaceStandIn;
using ui::textImageFace;

// With count 4 and otherwise 0, a value of 3 stays 3, while 4 or -1 becomes 0.
int clampedChoice(int value, int count, int otherwise) { return value >= 0 && value < count ? value : otherwise; }

}  // namespace

struct CardPropertiesSheet::Pages {
    // These own the pages only until the constructor hands them to the tab widget. The raw
    // pointers below point at controls inside the pages and are valid only as long as the pages
    // are.
    std::unique_ptr<QWidget> appearance, picture, sound;
    FramedIconButton* icon = nullptr;
    QPushButton* iconCommand = nullptr;
    std::array<PaintedButton*, 4> colours{};  // back, text, notes back, notes text
    QCheckBox* boldValues = nullptr;
    QCheckBox* boldLabels = nullptr;
    QComboBox* zoom = nullptr;
    QComboBox* layout = nullptr;
    QComboBox* hiddenRule = nullptr;
    QWidget* hiddenRuleLabel = nullptr;

    QLabel* pictureName = nullptr;
    QPushButton* choosePicture = nullptr;
    QPushButton* removePicture = nullptr;
    std::array<PaintedButton*, kPlacementCount> placements{};
    QLabel* preview = nullptr;
    QPushButton* cornerColour = nullptr;

    QLabel* soundName = nullptr;
    QPushButton* chooseSound = nullptr;
    QPushButton* removeSound = nullptr;
    PaintedButton* play = nullptr;
    PaintedButton* stop = nullptr;
    QCheckBox* playOnOpen = nullptr;

    // The sheet's methods use these pointers without testing them, so create gives no sheet unless
    // each one was found.
    bool complete() const {
        for (const auto* b : colours) {
            if (!b) return false;
        }
        for (const auto* b : placements) {
            if (!b) return false;
        }
        return icon && iconCommand && boldValues && boldLabels && zoom && layout && hiddenRule && hiddenRuleLabel &&
               pictureName && choosePicture && removePicture && preview && cornerColour && soundName &&
               chooseSound && removeSound && play && stop && playOnOpen;
    }
};

std::unique_ptr<CardPropertiesSheet> CardPropertiesSheet::create(const CardPropertiesServices& services,
                                                                 QWidget* owner, CardWorkingCopy copy) {
    auto p = std::make_unique<Pages>();
    p->appearance = services.library.loadDialog(kAppearancePage, nullptr);
    p->picture = services.library.loadDialog(kPicturePage, nullptr);
    p->sound = services.library.loadDialog(kSoundPage, nullptr);
    if (!p->appearance || !p->picture || !p->sound) return nullptr;
    QWidget* one = p->appearance.get();
    QWidget* two = p->picture.get();
    QWidget* three = p->sound.get();
    p->icon = replaceStandIn<FramedIconButton>(*one, kIconButton);
    p->iconCommand = ui::control<QPushButton>(one, kIconCommand);
    const int colourIds[] = {kBackColourButton, kTextColourButton, kNotesBackColourButton, kNotesTextColourButton};
    for (std::size_t i = 0; i < p->colours.size(); ++i) p->colours[i] = replaceStandIn<PaintedButton>(*one, colourIds[i]);
    p->boldValues = ui::control<QCheckBox>(one, kBoldValues);
    p->boldLabels = ui::control<QCheckBox>(one, kBoldLabels);
    p->zoom = ui::control<QComboBox>(one, kZoomList);
    p->layout = ui::control<QComboBox>(one, kLayoutList);
    p->hiddenRule = ui::control<QComboBox>(one, kHiddenRuleList);
    p->hiddenRuleLabel = ui::control<QWidget>(one, kHiddenRuleLabel);

    p->pictureName = ui::control<QLabel>(two, kPictureName);
    p->choosePicture = ui::control<QPushButton>(two, kChoosePicture);
    p->removePicture = ui::control<QPushButton>(two, kRemovePicture);
    for (int i = 0; i < kPlacementCount; ++i) {
        const int id = i < 9 ? kFirstPlacementButton + i : kTiledButton;
        p->placements[static_cast<std::size_t>(i)] = replaceStandIn<PaintedButton>(*two, id);
    }
    p->preview = ui::control<QLabel>(two, kPreview);
    p->cornerColour = ui::control<QPushButton>(two, kCornerColourButton);

    p->soundName = ui::control<QLabel>(three, kSoundName);
    p->chooseSound = ui::control<QPushButton>(three, kChooseSound);
    p->removeSound = ui::control<QPushButton>(three, kRemoveSound);
    p->play = replaceStandIn<PaintedButton>(*three, kPlayButton);
    p->stop = replaceStandIn<PaintedButton>(*three, kStopButton);
    p->playOnOpen = ui::control<QCheckBox>(three, kPlayOnOpen);
    if (!p->complete()) return nullptr;

    auto dialog = std::make_unique<QDialog>(owner);
    QTabWidget* tabs = ui::makeSheetPages(*dialog);
    auto* buttons = new QDialogButtonBox(dialog.get());
    QPushButton* ok = buttons->addButton(services.library.windowText(kOkText), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(services.library.windowText(kCancelText), QDialogButtonBox::RejectRole);
    ok->setObjectName(ui::controlName(1));
    cancel->setObjectName(ui::controlName(2));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    auto* column = new QVBoxLayout(dialog.get());
    column->addWidget(tabs);
    column->addWidget(buttons);
    return std::unique_ptr<CardPropertiesSheet>(
        new CardPropertiesSheet(services, std::move(dialog), tabs, std::move(p), copy));
}

CardPropertiesSheet::CardPropertiesSheet(const CardPropertiesServices& services, std::unique_ptr<QDialog> dialog,
                                         QTabWidget* tabs, std::unique_ptr<Pages> pages, CardWorkingCopy copy)
    : s_(services), dialog_(std::move(dialog)), tabs_(tabs), p_(std::move(pages)), copy_(copy) {
    const std::string title = store::fillFormat(s_.library.windowText(kTitle).toStdString(), {copy_.card.name});
    dialog_->setWindowTitle(QString::fromStdString(title));
    dialog_->setWindowIcon(QIcon(s_.artwork.statusIcon(media::StatusIcon::Card)));
    for (QWidget* page : {p_->appearance.get(), p_->picture.get(), p_->sound.get()}) {
        tabs_->addTab(page, page->windowTitle());
    }
    // The tab widget owns the pages now.
    (void)p_->appearance.release();
    (void)p_->picture.release();
    (void)p_->sound.release();
    putAppearance();
    showPicture();
    // This literal is shown only when the sheet opens on a card without a sound. After a removal
    // or a failed load, the library's text is shown instead.
    showSound(copy_.sound.loaded() ? QString::fromStdString(copy_.sound.fileName()) : QString(kNoSoundYet));
    p_->playOnOpen->setChecked(copy_.sound.playOnOpen());
    connectAppearance();
    connectPicture();
    connectSound();
    // Connected after the tabs are added, because adding the first page already changes the
    // current tab. Coming back to page 0 fills it again from the copy.
    QObject::connect(tabs_, &QTabWidget::currentChanged, dialog_.get(), [this](int page) {
        activity();
        if (page == 0) putAppearance();
    });
    // A further dialog runs its own event loop, and the sheet may end during it. This flag is how
    // the waiting handler finds out when it resumes.
    QObject::connect(dialog_.get(), &QDialog::finished, dialog_.get(), [this] { ended_ = true; });
}

// Defined here because destroying the pages needs the full Pages type, which only this source has.
CardPropertiesSheet::~CardPropertiesSheet() = default;

void CardPropertiesSheet::activity() const {
    if (s_.activity) s_.activity();
}

// ---- Page 1, the appearance ----

// Each time the page becomes active: the lists are filled again from the copy, values out of
// range put back to their defaults.
void CardPropertiesSheet::putAppearance() {
    activity();
    OpenCard& card = copy_.card;
    p_->zoom->clear();
    for (const char* name : kZoomNames) p_->zoom->addItem(QString::fromLatin1(name));
    p_->zoom->addItem(s_.library.windowText(kKeepZoomName));
    // Six choices are valid, 0 to 5, and anything else becomes 1, which is 100%. The corrected
    // value is written back to the card, so accepting the sheet stores it even if the user never
    // touches the list.
    card.zoomChoice = static_cast<std::uint16_t>(clampedChoice(card.zoomChoice, kKeepZoomChoice + 1, 1));
    p_->zoom->setCurrentIndex(card.zoomChoice);

    p_->layout->clear();
    for (int i = 0; i < kLayoutCount; ++i) p_->layout->addItem(s_.library.windowText(kFirstLayoutName + i));
    card.layout = static_cast<std::uint16_t>(clampedChoice(card.layout, kLayoutCount, 0));
    p_->layout->setCurrentIndex(card.layout);

    p_->hiddenRule->clear();
    const bool hidden = card.hasHiddenFields();
    p_->hiddenRule->setEnabled(hidden);
    p_->hiddenRuleLabel->setEnabled(hidden);
    // Without hidden fields the list stays empty and disabled, and the card's rule is left as it
    // was, even if it is out of range.
    if (hidden) {
        for (int i = 0; i < kHiddenRuleCount; ++i) {
            p_->hiddenRule->addItem(s_.library.windowText(kFirstHiddenRuleName + i));
        }
        card.hiddenRule = static_cast<std::uint16_t>(clampedChoice(card.hiddenRule, kHiddenRuleCount, 1));
        p_->hiddenRule->setCurrentIndex(card.hiddenRule);
    }
    p_->boldValues->setChecked(card.boldValues);
    p_->boldLabels->setChecked(card.boldLabels);
    showIcon();
    showColours();
}

void CardPropertiesSheet::connectAppearance() {
    QDialog* d = dialog_.get();
    OpenCard& card = copy_.card;
    QObject::connect(p_->icon, &QAbstractButton::clicked, d, [this] { chooseIcon(); });
    QObject::connect(p_->iconCommand, &QAbstractButton::clicked, d, [this] { chooseIcon(); });
    // The handlers keep pointers into the working card, so the card must stay in place for as long
    // as the sheet lives. The order is that of the buttons.
    std::uint32_t* colours[] = {&card.backColour, &card.textColour, &card.notesBackColour, &card.notesTextColour};
    for (std::size_t i = 0; i < p_->colours.size(); ++i) {
        QObject::connect(p_->colours[i], &QAbstractButton::clicked, d,
                         [this, colour = colours[i]] { chooseColour(*colour); });
    }
    // clicked comes only from the user, not from setChecked, so filling the page does not run this
    // handler. The same holds for the other check boxes.
    QObject::connect(p_->boldValues, &QCheckBox::clicked, d, [this, &card](bool on) {
        activity();
        card.boldValues = on;
    });
    QObject::connect(p_->boldLabels, &QCheckBox::clicked, d, [this, &card](bool on) {
        activity();
        card.boldLabels = on;
    });
    // A choice counts once the user confirms it in the list.
    const auto take = [this](QComboBox* list, std::uint16_t& value, int otherwise) {
        // activated is sent for a user's choice only. currentIndexChanged would also fire while
        // putAppearance clears and refills the list, and would overwrite the card's value with -1
        // or 0.
        QObject::connect(list, &QComboBox::activated, dialog_.get(), [this, &value, otherwise](int index) {
            activity();
            value = static_cast<std::uint16_t>(index >= 0 ? index : otherwise);
        });
    };
    take(p_->zoom, card.zoomChoice, 1);
    take(p_->layout, card.layout, 0);
    take(p_->hiddenRule, card.hiddenRule, 1);
}

void CardPropertiesSheet::showIcon() {
    p_->icon->setImage(s_.artwork.largeIcons().image(static_cast<int>(copy_.card.icon)));
}

void CardPropertiesSheet::showColours() {
    // Kept in the same order as the buttons, since the index is all that ties a colour to its
    // button.
    const std::uint32_t colours[] = {copy_.card.backColour, copy_.card.textColour, copy_.card.notesBackColour,
                                     copy_.card.notesTextColour};
    for (std::size_t i = 0; i < p_->colours.size(); ++i) {
        PaintedButton* button = p_->colours[i];
        // The face is a picture drawn once from the current colour, so each change of a colour
        // must be followed by a call to this method.
        button->setFace(colourFace(button->minimumSize(), options::colorFromBgr(colours[i]), button->isEnabled()));
    }
}

// Called after each further dialog, before its result is used. That dialog was given the same
// hook, so the hook is now called with the sheet again. False means the sheet has ended and the
// handler must leave the copy and the controls alone.
bool CardPropertiesSheet::survivedSubDialog() {
    if (ended_) return false;
    if (onOpen_) onOpen_(*dialog_);
    return true;
}

void CardPropertiesSheet::chooseIcon() {
    activity();
    auto chooser = options::IconChooser::create(s_.library, s_.fonts, s_.artwork.smallIcons(), dialog_.get(),
                                                copy_.card.icon);
    // When no chooser could be made, the card keeps its icon.
    if (!chooser) return;
    const std::optional<std::uint32_t> icon = chooser->exec(onOpen_);
    if (!survivedSubDialog()) return;
    // No value means that no icon was chosen, and the old one stays.
    if (icon) copy_.card.icon = *icon;
    showIcon();
}

// colour refers to one of the card's four colour fields, so a single handler serves all four
// buttons.
void CardPropertiesSheet::chooseColour(std::uint32_t& colour) {
    activity();
    const QColor chosen = s_.colours.choose(dialog_.get(), options::colorFromBgr(colour), onOpen_);
    if (!survivedSubDialog()) return;
    // Whatever the chooser returns is written back; there is no separate result for a cancelled
    // choice.
    colour = bgrFromColor(chosen);
    showColours();
}

// ---- Page 2, the picture ----

void CardPropertiesSheet::connectPicture() {
    QDialog* d = dialog_.get();
    QObject::connect(p_->choosePicture, &QAbstractButton::clicked, d, [this] { choosePicture(); });
    QObject::connect(p_->removePicture, &QAbstractButton::clicked, d, [this] { removePicture(); });
    for (int i = 0; i < kPlacementCount; ++i) {
        // The handler gets the placement itself, which is one more than the button's index.
        QObject::connect(p_->placements[static_cast<std::size_t>(i)], &QAbstractButton::clicked, d,
                         [this, i] { setPlacement(i + 1); });
    }
    QObject::connect(p_->cornerColour, &QAbstractButton::clicked, d, [this] {
        activity();
        // The corner colour is invalid while the preview has no picture to show, and the
        // background then keeps its colour. Otherwise the button on the first page is redrawn at
        // once, although that page is not in front.
        if (corner_.isValid()) copy_.card.backColour = bgrFromColor(corner_);
        showColours();
    });
}

void CardPropertiesSheet::showPicture() {
    const bool has = copy_.picture.loaded();
    p_->pictureName->setText(has ? QString::fromStdString(copy_.picture.fileName())
                                 : s_.library.windowText(kNoPictureText));
    // The buttons are enabled or disabled first, because showPlacements reads that state to pick
    // their images and faces.
    for (PaintedButton* button : p_->placements) button->setEnabled(has);
    p_->cornerColour->setEnabled(has);
    p_->removePicture->setEnabled(has);
    showPlacements();
    showPreview();
}

void CardPropertiesSheet::showPlacements() {
    const media::ImageList& normal = s_.artwork.buttonImages();
    const media::ImageList& disabled = s_.artwork.disabledButtonImages();
    const int current = copy_.picture.placement();
    for (int placement = 1; placement <= kPlacementCount; ++placement) {
        PaintedButton* button = p_->placements[static_cast<std::size_t>(placement - 1)];
        const bool on = button->isEnabled();
        // The image list follows the button's own state, so a disabled button gets the disabled
        // image as well as a disabled face.
        const QPixmap image = (on ? normal : disabled).image(media::buttonImageForPlacement(placement));
        const bool isCurrent = placement == current;
        // The tiled button carries a text beside its image; the others show the image alone. The
        // current placement is marked in both kinds.
        button->setFace(placement == media::kTiled
                            ? textImageFace(button->minimumSize(), s_.library.windowText(kTiledText), button->font(), image,
                                            isCurrent, on)
                            : imageFace(button->minimumSize(), image, isCurrent, on));
    }
}

// The picture at its own size on white, centred when it is smaller than the preview; the
// corner colour is taken from what the preview shows.
void CardPropertiesSheet::showPreview() {
    // The minimum size is known before the dialog has been laid out, and the first call comes from
    // the constructor.
    const QSize area = p_->preview->minimumSize();
    QPixmap shown(area);
    shown.fill(Qt::white);
    // Cleared first, so no corner colour from an earlier picture remains when there is nothing to
    // draw.
    corner_ = QColor();
    const QPixmap picture = copy_.picture.surface(media::kTopLeft, area, false, Qt::white);
    if (!picture.isNull()) {
        // In a preview of 200 by 150, a picture of 100 by 50 is drawn at 50, 50. A picture as
        // large as the preview or larger gives 0 or less and starts at 0, 0.
        const QPoint at(std::max(0, (area.width() - picture.width()) / 2),
                        std::max(0, (area.height() - picture.height()) / 2));
        QPainter painter(&shown);
        painter.drawPixmap(at, picture);
        painter.end();
        // This is the picture's top left pixel, wherever centring has put it. It is read after
        // drawing, so a transparent corner gives the white behind it.
        corner_ = shown.toImage().pixelColor(at);
    }
    p_->preview->setPixmap(shown);
}

std::optional<std::string> CardPropertiesSheet::chosenFile(media::CardFileDialog& files) {
    activity();
    const std::optional<QString> path = files.exec(s_.fileFolder, onOpen_);
    // survivedSubDialog comes first in the test, so the hook is given the sheet again even when
    // the user chose no file.
    if (!survivedSubDialog() || !path) return std::nullopt;
    return path->toStdString();
}

namespace {

std::uint32_t refusalText(media::CardPicture::FileResult result) {
    using Result = media::CardPicture::FileResult;
    switch (result) {
        case Result::Empty: return CardPropertiesSheet::kPictureEmptyText;
        case Result::TooLarge: return CardPropertiesSheet::kPictureTooLargeText;
        case Result::NotShown: return CardPropertiesSheet::kPictureNotShownText;
        case Result::Damaged: return CardPropertiesSheet::kPictureDamagedText;
        default: return CardPropertiesSheet::kPictureUnreadableText;
    }
}

}  // namespace

void CardPropertiesSheet::choosePicture() {
    media::PictureFileDialog files(s_.library, dialog_.get());
    const std::optional<std::string> path = chosenFile(files);
    if (!path) return;
    // A file that cannot be shown leaves the card's picture as it was.
    const auto result = copy_.picture.loadFromFile(*path);
    if (result == media::CardPicture::FileResult::Loaded) {
        copy_.picture.setPlacement(3);
        showPicture();
        return;
    }
    if (!s_.showMessage) return;
    const std::string name(media::nameAfterLastSlash(*path));
    s_.showMessage(dialog_.get(), {refusalText(result), kPictureRefusedTitle, store::MessageIcon::Warning, {name}});
    survivedSubDialog();
}

void CardPropertiesSheet::removePicture() {
    activity();
    copy_.picture.reset();
    showPicture();
}

void CardPropertiesSheet::setPlacement(int placement) {
    activity();
    // The placement changes in the holder only; takeMedia copies it into the card after the sheet
    // is accepted.
    copy_.picture.setPlacement(static_cast<std::uint16_t>(placement));
    showPlacements();
    showPreview();
}

// ---- Page 3, the sound ----

void CardPropertiesSheet::connectSound() {
    QDialog* d = dialog_.get();
    QObject::connect(p_->chooseSound, &QAbstractButton::clicked, d, [this] { chooseSound(); });
    QObject::connect(p_->removeSound, &QAbstractButton::clicked, d, [this] { removeSound(); });
    QObject::connect(p_->play, &QAbstractButton::clicked, d, [this] {
        activity();
        copy_.sound.play();
    });
    QObject::connect(p_->stop, &QAbstractButton::clicked, d, [this] {
        activity();
        copy_.sound.stop();
    });
    QObject::connect(p_->playOnOpen, &QCheckBox::clicked, d, [this](bool on) {
        activity();
        copy_.sound.setPlayOnOpen(on);
    });
}

// The caller passes the text, because an empty holder is described differently when the sheet
// opens and after a sound was removed or could not be read.
void CardPropertiesSheet::showSound(const QString& name) {
    const bool has = copy_.sound.loaded();
    p_->soundName->setText(name);
    for (QWidget* control : {static_cast<QWidget*>(p_->playOnOpen), static_cast<QWidget*>(p_->play),
                             static_cast<QWidget*>(p_->removeSound), static_cast<QWidget*>(p_->stop)}) {
        control->setEnabled(has);
    }
    // One choice of list serves both buttons, since play and stop are enabled or disabled
    // together.
    const media::ImageList& images = has ? s_.artwork.buttonImages() : s_.artwork.disabledButtonImages();
    p_->play->setFace(imageFace(p_->play->minimumSize(), images.image(media::kPlayButtonImage), false, has));
    p_->stop->setFace(imageFace(p_->stop->minimumSize(), images.image(media::kStopButtonImage), false, has));
}

void CardPropertiesSheet::chooseSound() {
    media::SoundFileDialog files(s_.library, dialog_.get());
    const std::optional<std::string> path = chosenFile(files);
    if (!path) return;
    // The old sound goes first, so a file that cannot be read leaves the card without one.
    copy_.sound.reset();
    // The check box still holds the user's choice after the reset, so the new sound takes the
    // setting from there. The box is disabled without a sound but can still be read.
    copy_.sound.setPlayOnOpen(p_->playOnOpen->isChecked());
    // After a failed load the holder is emptied, and with it the setting just made. The check box
    // keeps its state and is read again at the next choice.
    if (!copy_.sound.loadFromFile(*path)) copy_.sound.reset();
    showSound(copy_.sound.loaded() ? QString::fromStdString(copy_.sound.fileName())
                                   : s_.library.windowText(kSoundRemovedText));
}

void CardPropertiesSheet::removeSound() {
    activity();
    copy_.sound.reset();
    // Unchecked by hand, so a sound chosen later does not take over the removed sound's setting.
    // setChecked sends no clicked signal, so the box's handler does not run.
    p_->playOnOpen->setChecked(false);
    showSound(s_.library.windowText(kSoundRemovedText));
}

bool CardPropertiesSheet::exec(const ui::DialogOpenHook& onOpen) {
    onOpen_ = onOpen;
    ended_ = false;
    const int code = ui::execModal(*dialog_, onOpen);
    copy_.sound.stop();
    onOpen_ = {};
    return code == QDialog::Accepted;
}

}  // namespace stashfolio::views
