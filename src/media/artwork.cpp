/*
 * Builds icons and image lists from PNG files below the source's root folder and keeps them in
 * members. The list getters go through madeOnce(), which builds on the first call and then returns
 * the same object; toolbarIcon() and smallIcon() pair an image of one list with the image at the
 * same position in a list of twice the size. releaseAll() ends the lists, so references from the
 * getters must not be used after it, and a later call builds them anew.
 */
#include "media/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

namespace stashfolio::media {
namespace {

// An array of one, so that the toolbar goes through listFromBitmaps() like the lists made of
// several strips.
constexpr std::array kToolbarStrip = {bitmap::kToolbar};

constexpr std::array kStatusIcons = {StatusIcon::Locked, StatusIcon::Unlocked, StatusIcon::CategoryCards,
                                     StatusIcon::Card, StatusIcon::WalletCategories};

// Turns an icon id into an array position: 5010 gives 0 and 5013 gives 3. This needs the enum
// values to stay consecutive, with Locked the lowest.
std::size_t slotOf(StatusIcon which) {
    return static_cast<std::size_t>(static_cast<int>(which) - static_cast<int>(StatusIcon::Locked));
}

// A button bitmap without an alpha channel marks its background with pure white.
QImage whiteMadeTransparent(const QImage& strip) {
    if (strip.isNull() || strip.hasAlphaChannel()) return strip;
    // The loop below reads each pixel as one 32-bit QRgb, which holds only in a 32-bit format.
    QImage out = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The mask leaves out the alpha byte. 0xFFFFFFFF matches and becomes fully
            // transparent, while the near-white 0xFFFEFFFF stays.
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu) line[x] = 0;
        }
    }
    return out;
}

int primaryScreenDepth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->depth() : 32;
}

// An icon of a small picture and, for displays scaled above 100%, the same picture drawn at
// twice the size, so that nothing is blown up from the small one.
QIcon withDoubleSize(const QPixmap& small, QPixmap large) {
    if (small.isNull()) return {};
    QIcon icon(small);
    if (!large.isNull()) {
        // At ratio 2 a 32-pixel picture counts as 16 units wide, the same as the small one. The
        // pixmap is taken by value, so the one in the list keeps its own ratio.
        large.setDevicePixelRatio(2.0);
        icon.addPixmap(large);
    }
    return icon;
}

// The list held in list, made by make() when there is none yet.
template <typename Make>
const ImageList& madeOnce(std::unique_ptr<ImageList>& list, Make make) {
    if (!list) list = make();
    return *list;
}

}  // namespace

Artwork::Artwork(ArtworkSource source) : source_(std::move(source)) {}

void Artwork::loadStatusIcons() {
    for (StatusIcon which : kStatusIcons) {
        // With root ":" the locked icon is ":/icons/5010/16.png".
        const QString path =
            source_.root + QStringLiteral("/icons/%1/%2.png").arg(static_cast<int>(which)).arg(kStatusIconSize);
        statusIcons_[slotOf(which)] = QPixmap(path);
    }
}

QPixmap Artwork::statusIcon(StatusIcon which) const { return statusIcons_[slotOf(which)]; }

QIcon Artwork::icon(int id) const {
    const QDir sizes(source_.root + QStringLiteral("/icons/%1").arg(id));
    QIcon icon;
    // A folder that does not exist has no entries, so the icon stays null.
    for (const QString& file : sizes.entryList({QStringLiteral("*.png")}, QDir::Files)) icon.addFile(sizes.filePath(file));
    return icon;
}

const ImageList& Artwork::smallIcons() {
    return madeOnce(smallIcons_, [this] { return listFromBitmaps(kSmallIconSize, bitmap::kSmallIconStrips); });
}

const ImageList& Artwork::largeIcons() {
    return madeOnce(largeIcons_, [this] { return listFromBitmaps(kLargeIconSize, bitmap::kLargeIconStrips); });
}

const ImageList& Artwork::toolbarImages() {
    return madeOnce(toolbarImages_, [this] { return listFromBitmaps(kToolbarImageSize, kToolbarStrip); });
}

QIcon Artwork::toolbarIcon(int image) {
    const ImageList& doubled = madeOnce(doubleToolbarImages_, [this] {
        auto list = std::make_unique<ImageList>(kToolbarDoubleImageSize);
        // This bitmap's name is text and not a number, so bitmapImage() cannot load it.
        list->appendStrip(
            QImage(source_.root + QStringLiteral("/bitmaps/%1.png").arg(QLatin1String(bitmap::kToolbarDoubleSize))));
        return list;
    });
    return withDoubleSize(toolbarImages().image(image), doubled.image(image));
}

// Made once per icon: the views ask for it for every row they paint.
QIcon Artwork::smallIcon(int iconIndex) {
    const ImageList& small = smallIcons();
    if (iconIndex < 0 || iconIndex >= small.count()) return {};
    // Sizes the cache on the first call and again after releaseAll() has emptied it.
    if (smallIconsWithDouble_.size() != static_cast<std::size_t>(small.count())) {
        smallIconsWithDouble_.resize(static_cast<std::size_t>(small.count()));
    }
    QIcon& icon = smallIconsWithDouble_[static_cast<std::size_t>(iconIndex)];
    // A null entry means not made yet. An image that gives a null icon is therefore tried again on
    // each call.
    if (icon.isNull()) icon = withDoubleSize(small.image(iconIndex), largeIcons().image(iconIndex));
    return icon;
}

const ImageList& Artwork::buttonImages() {
    return madeOnce(buttonImages_, [this] {
        // The depth is read inside the callback, so a later change of display has no effect on a
        // list already made.
        return buttonListFromBitmap(screenDepth() < 8 ? bitmap::kLowColourButtons : bitmap::kButtons);
    });
}

const ImageList& Artwork::disabledButtonImages() {
    return madeOnce(disabledButtonImages_, [this] { return buttonListFromBitmap(bitmap::kDisabledButtons); });
}

void Artwork::releaseAll() {
    smallIconsWithDouble_.clear();
    smallIcons_.reset();
    largeIcons_.reset();
    toolbarImages_.reset();
    doubleToolbarImages_.reset();
    buttonImages_.reset();
    disabledButtonImages_.reset();
    statusIcons_.fill(QPixmap());
}

QImage Artwork::bitmapImage(int id) const { return QImage(source_.root + QStringLiteral("/bitmaps/%1.png").arg(id)); }

std::unique_ptr<ImageList> Artwork::listFromBitmaps(QSize imageSize, std::span<const int> ids) const {
    auto list = std::make_unique<ImageList>(imageSize);
    // The order of the ids fixes the image positions: moving a strip would shift the icon indexes
    // behind it.
    for (int id : ids) list->appendStrip(bitmapImage(id));
    return list;
}

std::unique_ptr<ImageList> Artwork::buttonListFromBitmap(int id) const {
    auto list = std::make_unique<ImageList>(kButtonImageSize);
    list->appendStrip(whiteMadeTransparent(bitmapImage(id)));
    return list;
}

int Artwork::screenDepth() const { return source_.screenDepth ? source_.screenDepth() : primaryScreenDepth(); }

}  // namespace stashfolio::media
