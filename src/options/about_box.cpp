#include "options/about_box.h"

#include <QFontInfo>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <utility>

#include "ui/resource_library.h"
#include "interchange/external_viewers.h"
#include "options/dialog_support.h"
#include "options/font_set.h"
#include "store/wallet_host.h"

namespace stashfolio::options {
namespace {

constexpr int kProductShrink = 2;  // pixels
// The high byte is blue here: 0xFF0000 becomes red 0, green 0, blue 255 in colorFromBgr.
constexpr std::uint32_t kLinkBgr = 0xFF0000;  // blue

// Borrowed pointers to widgets that belong to the dialog; they are valid only while it lives.
struct Controls {
    QLabel* product;
    QLabel* productSuffix;
    QLabel* copyright;
    QLabel* description;
    QLabel* version;
    QLabel* webLink;
    QLabel* emailLink;
    QPushButton* updates;
    QPushButton* ok;
};

Controls findControls(QDialog* d) {
    return {ui::control<QLabel>(d, AboutBox::kProductControl),
            ui::control<QLabel>(d, AboutBox::kProductSuffixControl),
            ui::control<QLabel>(d, AboutBox::kCopyrightControl),
            ui::control<QLabel>(d, AboutBox::kDescriptionControl),
            ui::control<QLabel>(d, AboutBox::kVersionControl),
            ui::control<QLabel>(d, AboutBox::kWebLink),
            ui::control<QLabel>(d, AboutBox::kEmailLink),
            ui::control<QPushButton>(d, AboutBox::kUpdatesButton),
            ui::control<QPushButton>(d, kOkButton)};
}

// Cancel is not among the required controls; connectCommands looks it up separately and does
// without it.
bool complete(const Controls& c) {
    return c.product && c.productSuffix && c.copyright && c.description && c.version &&
           c.webLink && c.emailLink && c.updates && c.ok;
}

// Goes through QFontInfo because QFont::pixelSize() is -1 for a font set in points. A font
// resolved to 16 pixels becomes 14; the floor of 1 is there because Qt refuses a pixel size of
// zero or less.
QFont shrunk(QFont font) {
    font.setPixelSize(std::max(1, QFontInfo(font).pixelSize() - kProductShrink));
    return font;
}

// A label that reads as a link: its own text, underlined and blue, with the hand pointer;
// a click or Enter on it runs open. The address it opens comes from the string table, not
// from the text shown.
void makeLink(QLabel& label, const QFont& font, std::function<void()> open) {
    // Call this once per label: afterwards text() returns the markup, and a second call would
    // escape that and show it as text.
    QFont underlined = font;
    underlined.setUnderline(true);
    label.setFont(underlined);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Link, colorFromBgr(kLinkBgr));
    label.setPalette(palette);
    label.setTextFormat(Qt::RichText);
    // The text is escaped so that a character such as & or < shows as itself. The # is only a
    // placeholder that makes the text a link; the handler ignores it.
    label.setText(QStringLiteral("<a href=\"#\">%1</a>")
                      .arg(label.text().toHtmlEscaped()));
    label.setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt emits linkActivated only while it does not open the links itself.
    label.setOpenExternalLinks(false);
    label.setCursor(Qt::PointingHandCursor);
    QObject::connect(&label, &QLabel::linkActivated, &label, [open = std::move(open)] { open(); });
}

void fillTexts(QDialog& dialog, const Controls& c, const ui::ResourceLibrary& library) {
    dialog.setWindowTitle(library.captionText(AboutBox::kCaption));
    c.product->setText(c.product->text() + ' ' + c.productSuffix->text());
    c.product->setFont(shrunk(c.product->font()));
    const std::string copyright = library.windowText(AboutBox::kCopyright).toStdString();
    c.copyright->setText(QString::fromStdString(store::fillFormat(copyright, {})));
    c.description->setText(library.windowText(AboutBox::kDescription));
    c.version->setText(QString::fromLatin1(AboutBox::kVersion));
    c.updates->setVisible(true);
}

void connectCommands(QDialog& dialog, const Controls& c, const ui::ResourceLibrary& library,
                     const interchange::ExternalViewers& viewers) {
    const QString web = library.windowText(AboutBox::kWebAddress);
    const QString email = library.windowText(AboutBox::kEmailAddress);
    const QString updates = library.windowText(AboutBox::kUpdatesAddress);
    makeLink(*c.webLink, dialog.font(), [&viewers, web] { viewers.openWebAddress(web); });
    makeLink(*c.emailLink, dialog.font(), [&viewers, email] { viewers.writeEmail(email); });
    QObject::connect(c.updates, &QPushButton::clicked, &dialog,
                     [&viewers, updates] { viewers.openWebAddress(updates); });
    QObject::connect(c.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (auto* cancel = ui::control<QPushButton>(&dialog, kCancelButton)) {
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
}

}  // namespace

std::unique_ptr<AboutBox> AboutBox::create(const ui::ResourceLibrary& library,
                                           const interchange::ExternalViewers& viewers,
                                           QWidget* owner) {
    std::unique_ptr<QDialog> dialog = loadDialogWindow(library, kDialogId, owner);
    if (!dialog) return nullptr;
    const Controls controls = findControls(dialog.get());
    if (!complete(controls)) return nullptr;
    fillTexts(*dialog, controls, library);
    connectCommands(*dialog, controls, library, viewers);
    return std::unique_ptr<AboutBox>(new AboutBox(std::move(dialog)));
}

AboutBox::AboutBox(std::unique_ptr<QDialog> dialog) : dialog_(std::move(dialog)) {}

AboutBox::~AboutBox() = default;

void AboutBox::exec(const ui::DialogOpenHook& onOpen) {
    ui::execModal(*dialog_, onOpen);
}

}  // namespace stashfolio::options
