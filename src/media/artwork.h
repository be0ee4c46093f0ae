#pragma once
// The program's shared pictures, taken from the resource library: the small status icons, the
// program icon, the small and large icon lists (the icon of every category and card, by icon
// index), the toolbar images and the two lists of button images of the card properties sheet.
//
// Icons are loaded at start-up, each list on first use; all live until releaseAll() or the
// end of the owner. A missing picture gives a null icon or a list without its images; nothing
// is reported.

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "media/image_list.h"

namespace stashfolio::media {

enum class StatusIcon {
    Locked = 5010,            // the wallet is locked
    Unlocked = 5011,          // the wallet is unlocked
    CategoryCards = 5012,     // the contents view lists the cards of a category
    Card = 5013,              // a card is open
    WalletCategories = 5014,  // the contents view lists the categories of the wallet
};

inline constexpr int kProgramIcon = 5000;
inline constexpr int kPasswordPromptIcon = 5007;  // the small icon of the password prompt
inline constexpr int kStatusIconSize = 16;

// Bitmaps of the resource library that the lists are cut from.
namespace bitmap {
inline constexpr std::array<int, 4> kSmallIconStrips = {120, 271, 122, 272};
inline constexpr std::array<int, 4> kLargeIconStrips = {119, 277, 121, 278};
inline constexpr int kToolbar = 100;
inline constexpr char kToolbarDoubleSize[] = "100@2x";  // the toolbar images at twice the size
inline constexpr int kButtons = 124;
inline constexpr int kLowColourButtons = 287;  // instead of 124 below 8 bits per pixel
inline constexpr int kDisabledButtons = 285;
}  // namespace bitmap

inline constexpr QSize kSmallIconSize{16, 16};
inline constexpr QSize kLargeIconSize{32, 32};
inline constexpr QSize kToolbarImageSize{16, 16};
inline constexpr QSize kToolbarDoubleImageSize{32, 32};
inline constexpr QSize kButtonImageSize{17, 17};

// Positions in the button image lists: the image of picture placement p (1-9 the nine places,
// 10 tiled) is p - 1, then play and stop.
inline constexpr int buttonImageForPlacement(int placement) { return placement - 1; }
inline constexpr int kPlayButtonImage = 10;
inline constexpr int kStopButtonImage = 11;

// Where the pictures come from, so tests can hand in their own.
struct ArtworkSource {
    // The folder that holds "bitmaps/<id>.png" and "icons/<id>/<size>.png"; ":" is the
    // resource library's compiled-in resources.
    QString root = QStringLiteral(":");
    // Bits per pixel of the display; when empty, the primary screen's.
    std::function<int()> screenDepth;
};

class Artwork {
public:
    explicit Artwork(ArtworkSource source = {});

    // Start-up: loads the five status icons at 16 x 16 pixels.
    void loadStatusIcons();
    // A status icon; null before loadStatusIcons() or when the resource is missing.
    QPixmap statusIcon(StatusIcon which) const;
    // An icon of the resource library (kProgramIcon, kPasswordPromptIcon) with every size
    // the library has of it.
    QIcon icon(int id) const;
    QIcon programIcon() const { return icon(kProgramIcon); }

    // The lists, made on the first call and the same list on every later one.
    const ImageList& smallIcons();
    const ImageList& largeIcons();
    const ImageList& toolbarImages();
    // Toolbar image `image` as an icon for the toolbar and the menus, and the small icon of an
    // icon index for the tree: the 16-pixel image and, for displays scaled above 100%, the
    // same picture drawn at 32 pixels, so nothing is blown up from the small one. Null for an
    // image the list does not have.
    QIcon toolbarIcon(int image);
    QIcon smallIcon(int iconIndex);
    // The twelve button images (see buttonImageForPlacement). The screen depth decides between
    // the normal and the low-colour bitmap once, when the list is made.
    const ImageList& buttonImages();
    const ImageList& disabledButtonImages();

    // Shutdown: destroys the lists that exist and the status icons.
    void releaseAll();

private:
    static constexpr std::size_t kStatusIconCount = 5;

    QImage bitmapImage(int id) const;
    std::unique_ptr<ImageList> listFromBitmaps(QSize imageSize, std::span<const int> ids) const;
    std::unique_ptr<ImageList> buttonListFromBitmap(int id) const;
    int screenDepth() const;

    ArtworkSource source_;
    std::array<QPixmap, kStatusIconCount> statusIcons_;
    std::unique_ptr<ImageList> smallIcons_;
    std::unique_ptr<ImageList> largeIcons_;
    std::unique_ptr<ImageList> doubleToolbarImages_;
    std::vector<QIcon> smallIconsWithDouble_;  // by icon index, each made on first use
    std::unique_ptr<ImageList> toolbarImages_;
    std::unique_ptr<ImageList> buttonImages_;
    std::unique_ptr<ImageList> disabledButtonImages_;
};

}  // namespace stashfolio::media
