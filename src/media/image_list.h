#pragma once
// A list of equal-sized images cut from bitmap strips: the icon lists in which every category
// and card finds its icon by icon index, the toolbar images and the button images.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <vector>

namespace stashfolio::media {

class ImageList {
public:
    explicit ImageList(QSize imageSize) : imageSize_(imageSize) {}

    // Cuts a strip from left to right into whole images of the list's width and appends them;
    // a strip higher or lower than the list's images is cut at the top (what is missing stays
    // transparent). A null strip adds nothing.
    void appendStrip(const QImage& strip);

    QSize imageSize() const { return imageSize_; }
    int count() const { return static_cast<int>(images_.size()); }
    // The image at index (a shared copy), or a null pixmap for an index outside the list.
    QPixmap image(int index) const;

private:
    QSize imageSize_;
    std::vector<QPixmap> images_;
};

}  // namespace stashfolio::media
