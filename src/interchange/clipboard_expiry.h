#pragma once
// ClipboardExpiry: what the program puts on the clipboard (a field value, a card) does not
// stay there. Every placement carries a token of its own; a countdown then runs, 30 seconds
// in the program, and at its end the clipboard is emptied if it still holds that very
// placement. Whatever was copied since, by the user in another program or by another copy of
// this one, is left alone. The program's end runs the same check at once.
//
// The countdown is reported once per second, for the status bar.

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class QClipboard;
class QMimeData;

namespace stashfolio::interchange {

// The MIME type that carries a placement's token.
inline constexpr char kExpiryTokenMimeType[] = "application/x-stashfolio-expiry";

enum class ExpiryState {
    Counting,  // ours is on the clipboard; seconds left until it is taken off
    Cleared,   // it was taken off
    Replaced,  // something else took its place; nothing was taken off
};

class ClipboardExpiry : public QObject {
public:
    using Report = std::function<void(ExpiryState state, int secondsLeft)>;

    explicit ClipboardExpiry(QClipboard& clipboard, Report report, int seconds = 30,
                             std::chrono::milliseconds tick = std::chrono::seconds(1));

    // Before data goes on the clipboard: gives it a new token, which becomes the one watched.
    // what names the placement for the status bar (a field's label), or is empty.
    void stamp(QMimeData& data, std::string what = {});
    // After the stamped data went on the clipboard: the countdown starts from the full time,
    // also when an earlier one was running.
    void placed();
    // Empties the clipboard now when it holds the last stamped placement, and stops the countdown.
    void clearNow();

    bool counting() const { return timer_.isActive(); }
    // The name the last placement was stamped with.
    const std::string& what() const { return what_; }

private:
    void tick();
    bool holdsOurs() const;
    void finish(ExpiryState state);

    QClipboard& clipboard_;
    Report report_;
    int seconds_;
    int secondsLeft_ = 0;
    QByteArray token_;
    std::string what_;
    QTimer timer_;
};

// The status bar's text for a report: strings 24010 (seconds left, %u), 24011 (one second
// left) and 24012 (taken off); empty when something else took the placement's place. A
// placement named what counts down by 25362 (%s the name, %u the seconds) and 25363; the
// name is a field's label, never its value.
inline constexpr std::uint32_t kExpirySecondsText = 24010;
inline constexpr std::uint32_t kExpiryOneSecondText = 24011;
inline constexpr std::uint32_t kExpiryClearedText = 24012;
inline constexpr std::uint32_t kNamedSecondsText = 25362;
inline constexpr std::uint32_t kNamedOneSecondText = 25363;
std::string expiryStatusText(ExpiryState state, int secondsLeft,
                             const std::function<std::string(std::uint32_t)>& strings,
                             const std::string& what = {});

}  // namespace stashfolio::interchange
