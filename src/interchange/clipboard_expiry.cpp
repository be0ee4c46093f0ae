#include "interchange/clipboard_expiry.h"

#include <QClipboard>
#include <QMimeData>
#include <QUuid>

#include <utility>

#include "store/wallet_host.h"

namespace stashfolio::interchange {
namespace {

constexpr auto kMode = QClipboard::Clipboard;

}  // namespace

ClipboardExpiry::ClipboardExpiry(QClipboard& clipboard, Report report, int seconds,
                                 std::chrono::milliseconds tick)
    : clipboard_(clipboard), report_(std::move(report)), seconds_(seconds) {
    timer_.setInterval(tick);
    QObject::connect(&timer_, &QTimer::timeout, this, &ClipboardExpiry::tick);
}

void ClipboardExpiry::stamp(QMimeData& data, std::string what) {
    token_ = QUuid::createUuid().toRfc4122();
    what_ = std::move(what);
    data.setData(kExpiryTokenMimeType, token_);
}

void ClipboardExpiry::placed() {
    secondsLeft_ = seconds_;
    // Starting a running timer restarts it, so the first tick is a full interval away.
    timer_.start();
    if (report_) report_(ExpiryState::Counting, secondsLeft_);
}

void ClipboardExpiry::clearNow() {
    const bool ours = holdsOurs();
    if (ours) clipboard_.clear(kMode);
    token_.clear();
    // Once a countdown has ended the timer is idle, so a later call does not report a second
    // ending.
    if (timer_.isActive()) finish(ours ? ExpiryState::Cleared : ExpiryState::Replaced);
}

void ClipboardExpiry::tick() {
    if (!holdsOurs()) {
        finish(ExpiryState::Replaced);
        return;
    }
    // From 30, the first 29 ticks report 29 down to 1; the thirtieth reaches 0 and clears.
    if (--secondsLeft_ > 0) {
        if (report_) report_(ExpiryState::Counting, secondsLeft_);
        return;
    }
    clipboard_.clear(kMode);
    token_.clear();
    finish(ExpiryState::Cleared);
}

bool ClipboardExpiry::holdsOurs() const {
    // A missing format reads as empty data, which would equal an empty token and make foreign
    // content look like ours.
    if (token_.isEmpty()) return false;
    const QMimeData* data = clipboard_.mimeData(kMode);
    return data != nullptr && data->data(kExpiryTokenMimeType) == token_;
}

void ClipboardExpiry::finish(ExpiryState state) {
    timer_.stop();
    secondsLeft_ = 0;
    if (report_) report_(state, 0);
}

std::string expiryStatusText(ExpiryState state, int secondsLeft,
                             const std::function<std::string(std::uint32_t)>& strings, const std::string& what) {
    switch (state) {
        case ExpiryState::Counting: {
            const bool named = !what.empty();
            if (secondsLeft == 1) return store::fillFormat(strings(named ? kNamedOneSecondText : kExpiryOneSecondText), {what});
            const auto seconds = static_cast<std::uint32_t>(secondsLeft);
            if (named) return store::fillFormat(strings(kNamedSecondsText), {what, seconds});
            return store::fillFormat(strings(kExpirySecondsText), {seconds});
        }
        case ExpiryState::Cleared:
            return strings(kExpiryClearedText);
        case ExpiryState::Replaced:
            break;
    }
    return {};
}

}  // namespace stashfolio::interchange
