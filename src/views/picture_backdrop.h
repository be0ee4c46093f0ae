#pragma once
// The open card's picture as the card pane draws it behind the rows: the pane hands it each
// card it shows, and the picture is decoded then, once, never while painting.

#include "media/card_picture.h"
#include "views/card_painter.h"

namespace stashfolio::views {

class PictureBackdrop : public CardBackdrop {
public:
    explicit PictureBackdrop(media::CardPicture& picture) : picture_(picture) {}

    void cardShown(const OpenCard* card) override {
        if (!card || !card->picture) {
            picture_.reset();
            return;
        }
        const CardPictureItems& items = *card->picture;
        picture_.loadFromMemory(items.placement, static_cast<std::uint16_t>(items.formatCode), items.fileName,
                                items.bytes);
    }
    // A picture that cannot be shown has no placement, so nothing is drawn for it.
    int placement() const override { return picture_.hasPicture() ? picture_.placement() : 0; }
    QSize pictureSize() const override { return picture_.pictureSize(); }
    QPixmap composedSurface(QSize size, QColor background) override {
        return picture_.surface(placement(), size, true, background);
    }
    QPixmap plainSurface(QSize size) override { return picture_.surface(placement(), size, false, {}); }

private:
    media::CardPicture& picture_;
};

}  // namespace stashfolio::views
