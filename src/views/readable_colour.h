#pragma once
// Item text colours that stay readable under any style. The tree shows cards in blue and
// protected categories in red, both made for a light background; on the dark base of a dark
// style pure blue all but disappears. A colour is kept as it is while it stands out enough
// from the background, and otherwise lightened (or, on a light background, darkened) just
// enough to.

#include <QColor>
#include <QIcon>

namespace stashfolio::views {

// The least contrast ratio kept (luminance ratio as for text on screens, 1 to 21).
inline constexpr double kLeastItemContrast = 3.0;

// The contrast ratio of two colours, 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& a, const QColor& b);

// wanted when it has kLeastItemContrast against background, else wanted mixed toward white
// (a dark background) or black (a light one) in small steps until it has.
QColor readableOn(const QColor& wanted, const QColor& background);

// readableOn the application palette's base colour, where item views draw their text.
QColor readableItemColour(const QColor& wanted);

// A cut card waits greyed for its paste: the palette's text colour for disabled items, and
// its icon as drawn disabled.
QColor cutItemColour();
QIcon cutItemIcon(const QIcon& icon);

}  // namespace stashfolio::views
