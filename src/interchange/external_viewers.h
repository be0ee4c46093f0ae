#pragma once
// ExternalViewers: hands a card's web address to the web browser and an e-mail address to the
// mail program. Both become one URL that the desktop opens (no shell, no files); anything that
// could make the desktop run a local file, a script or add mail headers is refused first.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace stashfolio::interchange {

// Opens a URL in the program the desktop chose for it; true when the desktop took it.
using UrlOpener = std::function<bool(const QUrl&)>;

// The desktop's own opener (QDesktopServices::openUrl).
UrlOpener desktopUrlOpener();

enum class ViewerResult {
    Opened,     // the desktop took the URL
    Refused,    // the text is not one that may be opened this way
    NotOpened,  // the URL was fine, but the desktop could not open it
};

// The URL for a web address field: surrounding white space is dropped and an address without
// a scheme is taken as "http://" plus the address. Only http, https and ftp URLs with a host
// come back; other schemes, paths, control characters and empty texts give nothing.
std::optional<QUrl> webAddressUrl(const QString& text);

// The mailto: URL for one e-mail address: a "mailto:" in front of it is dropped, and
// everything but letters, digits, "@" and "-._~+" is percent-encoded, so the address cannot
// start a header part ("?", "&", "=", "#"). Empty texts, texts without a local part and a
// domain around an "@", and texts with white space, control characters, "," or ";" (which
// would name more recipients) give nothing.
std::optional<QUrl> emailUrl(const QString& address);

class ExternalViewers {
public:
    // notOpened hears of every URL that the opener could not open, to tell the user.
    explicit ExternalViewers(UrlOpener opener = desktopUrlOpener(),
                             std::function<void(const QUrl&)> notOpened = {});

    ViewerResult openWebAddress(const QString& text) const;
    ViewerResult writeEmail(const QString& address) const;

private:
    ViewerResult open(const std::optional<QUrl>& url) const;

    UrlOpener opener_;
    std::function<void(const QUrl&)> notOpened_;
};

}  // namespace stashfolio::interchange
