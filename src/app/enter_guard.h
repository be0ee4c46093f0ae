#pragma once
// The password prompt ends by itself the moment the right password is in its box, while the
// user's hand is often already on its way to Enter. That Enter must not reach whatever the
// command opens next (a dialog's default button, the tree's Enter action). Armed as the
// prompt closes itself, the guard swallows every Return and keypad Enter (press, release and
// the shortcut check before a press) that the application receives within half a second.

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

namespace stashfolio::app {

class EnterGuard final : public QObject {
public:
    static constexpr std::int64_t kWindowMilliseconds = 500;
    // A monotonic time in milliseconds.
    using Clock = std::function<std::int64_t()>;

    // An empty clock takes the system's steady clock.
    explicit EnterGuard(Clock now = {});
    ~EnterGuard() override;

    // The prompt has just closed itself: Enter is swallowed from now on for the window.
    void arm();
    bool isArmed() const { return armedAt_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disarm();

    Clock now_;
    std::optional<std::int64_t> armedAt_;
};

}  // namespace stashfolio::app
