/*
 * Turns text from a card into a URL that is fit to open, then passes it to an opener. Web
 * addresses and e-mail addresses each have a builder that gives nothing for text it does not
 * accept. Both results meet in ExternalViewers::open, which keeps refused text apart from a URL
 * the opener could not handle.
 */
#include "interchange/external_viewers.h"

#include <QDesktopServices>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace stashfolio::interchange {
namespace {

// The format category covers invisible characters such as zero-width and direction marks. The line
// and paragraph separators belong to categories of their own, so they are compared one by one.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) {
        return ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
               ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
    });
}

bool hasWhiteSpace(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isSpace(); });
}

// "name:" at the start names a scheme unless it is a host with a port ("localhost:8080",
// "www.example.com:81/x"): a name with a dot counts as a scheme only before "//", and a
// colon followed by a digit is a port.
bool startsWithScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QRegularExpressionMatch match = scheme.match(text);
    if (!match.hasMatch()) return false;
    // For "localhost:8080" the name is "localhost" and the rest "8080", whose leading digit makes
    // it a port. For "mailto:bob" the rest starts with a letter, so it counts as a scheme.
    const QString name = match.captured().chopped(1);
    const QStringView rest = QStringView(text).mid(match.capturedLength());
    if (rest.startsWith(QLatin1String("//"))) return true;
    if (name.contains(QLatin1Char('.'))) return false;
    return rest.isEmpty() || !rest.front().isDigit();
}

bool isWebScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp");
}

QString withoutMailtoPrefix(const QString& address) {
    const QLatin1String prefix("mailto:");
    return address.startsWith(prefix, Qt::CaseInsensitive) ? address.mid(prefix.size()) : address;
}

bool looksLikeOneAddress(const QString& address) {
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // An index of -1 means no "@" and 0 an empty local part; an "@" in last place leaves no
    // domain.
    if (at <= 0 || at == address.size() - 1) return false;
    if (hasWhiteSpace(address) || hasControlCharacter(address)) return false;
    return !address.contains(QLatin1Char(',')) && !address.contains(QLatin1Char(';'));
}

}  // namespace

UrlOpener desktopUrlOpener() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::optional<QUrl> webAddressUrl(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty() || hasControlCharacter(address)) return std::nullopt;
    // A path or a network share, with or without a host in front, is never a web address.
    if (address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    const QString full = startsWithScheme(address) ? address : QStringLiteral("http://") + address;
    const QUrl url(full, QUrl::TolerantMode);
    if (!url.isValid() || !isWebScheme(url.scheme()) || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> emailUrl(const QString& text) {
    // Trimming comes first so that the prefix is found at the start. A space behind the prefix
    // stays and gets the address refused.
    const QString address = withoutMailtoPrefix(text.trimmed());
    if (!looksLikeOneAddress(address)) return std::nullopt;
    const QByteArray encoded = QUrl::toPercentEncoding(address, QByteArrayLiteral("@+"));
    QUrl url(QStringLiteral("mailto:") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

ExternalViewers::ExternalViewers(UrlOpener opener, std::function<void(const QUrl&)> notOpened)
    : opener_(std::move(opener)), notOpened_(std::move(notOpened)) {}

ViewerResult ExternalViewers::openWebAddress(const QString& text) const {
    return open(webAddressUrl(text));
}

ViewerResult ExternalViewers::writeEmail(const QString& address) const {
    return open(emailUrl(address));
}

ViewerResult ExternalViewers::open(const std::optional<QUrl>& url) const {
    if (!url) return ViewerResult::Refused;
    // A missing opener counts as a failed one, and notOpened hears of both. Refused text returns
    // earlier without that call, as there is no URL to report.
    if (!opener_ || !opener_(*url)) {
        if (notOpened_) notOpened_(*url);
        return ViewerResult::NotOpened;
    }
    return ViewerResult::Opened;
}

}  // namespace stashfolio::interchange
