#include "views/readable_colour.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace stashfolio::views {
namespace {

double linear(double channel) {
    // Undoes the sRGB encoding, since luminance weights apply to linear light.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * share),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * share),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * share));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background) {
    if (contrastRatio(wanted, background) >= kLeastItemContrast) return wanted;
    // Black and white contrast equally, about 4.6, with a luminance near 0.18, so the end chosen
    // here exceeds 3 on its own side.
    const QColor away = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int kSteps = 20;
    for (int step = 1; step < kSteps; ++step) {
        // Pure blue on black starts at about 2.4; step 3 gives 2.8 and step 4, a share of 0.2,
        // passes with 3.06.
        const QColor candidate = mixed(wanted, away, static_cast<double>(step) / kSteps);
        if (contrastRatio(candidate, background) >= kLeastItemContrast) return candidate;
    }
    return away;
}

QColor readableItemColour(const QColor& wanted) {
    return readableOn(wanted, QGuiApplication::palette().color(QPalette::Base));
}

QColor cutItemColour() { return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text); }

QIcon cutItemIcon(const QIcon& icon) {
    QIcon greyed;
    for (const QSize& size : icon.availableSizes()) greyed.addPixmap(icon.pixmap(size, QIcon::Disabled));
    return greyed;
}

}  // namespace stashfolio::views
