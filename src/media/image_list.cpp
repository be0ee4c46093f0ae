/*
 * Cuts strips into equal pixmaps and hands them out by index, in the order the strips were
 * appended.
 */
#include "media/image_list.h"

#include <QRect>

namespace stashfolio::media {

void ImageList::appendStrip(const QImage& strip) {
    if (strip.isNull() || imageSize_.isEmpty()) return;
    const QImage source = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Division drops an incomplete image at the right end: a strip 70 wide cut into 16s gives 4
    // images and leaves 6 columns unused.
    const int whole = source.width() / imageSize_.width();
    images_.reserve(images_.size() + static_cast<std::size_t>(whole));
    for (int i = 0; i < whole; ++i) {
        // copy() fills the part of the rectangle outside the strip with transparent pixels.
        const QRect cell(QPoint(i * imageSize_.width(), 0), imageSize_);
        images_.push_back(QPixmap::fromImage(source.copy(cell)));
    }
}

QPixmap ImageList::image(int index) const {
    if (index < 0 || index >= count()) return {};
    return images_[static_cast<std::size_t>(index)];
}

}  // namespace stashfolio::media
