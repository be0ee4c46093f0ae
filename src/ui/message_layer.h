#pragma once
// Message boxes. A message is a text and a caption from the string table, a set of buttons
// and an icon; a printf-style text is filled with the program's own typed arguments, never
// with user text as the format. Every box goes through one MessageLayer, which tests replace
// with a recording one to see which message was asked for and to answer it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "store/wallet_host.h"

namespace stashfolio::ui {

class ResourceLibrary;

using MessageIcon = store::MessageIcon;

// The first button of a set is its default one, which Enter presses; a question whose yes
// cannot be undone asks with YesNoDefaultNo, where Enter answers no.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };

struct MessageStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;

    bool operator==(const MessageStyle&) const = default;
};

// The button the user pressed.
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What a box answers when it is dismissed without a choice (Escape, the window's close
// button): Cancel when it has one, else No, else OK.
MessageAnswer dismissAnswer(MessageButtons buttons);

// One box as it is shown: the ids of its text and caption (0 for a fixed text that is not in
// the table), the arguments the text was filled with, and the finished text and caption.
struct MessageBoxRequest {
    std::uint32_t textId = 0;
    std::uint32_t captionId = 0;
    MessageStyle style;
    std::vector<store::MessageArg> args;
    QString text;
    QString caption;
    // Names for the buttons in the order of the set (Yes, No, Cancel), where the standard
    // names would not say what they do; empty keeps them.
    std::vector<QString> buttonTexts;
};

class MessageLayer {
public:
    virtual ~MessageLayer() = default;
    // Shows the box modally over owner (null: a box of its own) and returns the button
    // pressed.
    virtual MessageAnswer present(QWidget* owner, const MessageBoxRequest& box) = 0;
};

// The real boxes: a QMessageBox with the mapped buttons and icon. Texts are shown as plain
// text, since they may carry names from a wallet.
class QtMessageLayer final : public MessageLayer {
public:
    MessageAnswer present(QWidget* owner, const MessageBoxRequest& box) override;
};

// Shows the messages of the string table through a message layer.
class Messages {
public:
    Messages(const ResourceLibrary& library, MessageLayer& layer);

    // The box whose text is the message text of textId and whose caption is the caption text
    // of captionId. With arguments, the text is a printf-style format filled with them in
    // order (%s, %u, %d, %x); without, it is shown as it stands. A missing id shows an
    // empty text or caption rather than failing.
    MessageAnswer show(QWidget* owner, std::uint32_t textId, std::uint32_t captionId,
                       MessageStyle style, std::vector<store::MessageArg> args = {}) const;
    // The same with a text put together by the caller (its id still names the box).
    MessageAnswer showText(QWidget* owner, std::uint32_t textId, const QString& text, std::uint32_t captionId,
                           MessageStyle style) const;
    // As show(), with the buttons named by these texts of the table in the order of the set.
    MessageAnswer showNamed(QWidget* owner, std::uint32_t textId, std::uint32_t captionId, MessageStyle style,
                            std::vector<store::MessageArg> args, const std::vector<std::uint32_t>& buttonIds) const;
    // A text of the table filled with its arguments, as show() fills it.
    QString text(std::uint32_t id, const std::vector<store::MessageArg>& args = {}) const;

private:
    const ResourceLibrary& library_;
    MessageLayer& layer_;
};

// The wallet store's questions and messages as message boxes over the program's window, and
// its texts from the string table.
class MessageWalletHost final : public store::WalletHost {
public:
    MessageWalletHost(const Messages& messages, const ResourceLibrary& library);

    // The window the boxes are shown over; none until the main window exists.
    void setOwner(QWidget* owner);

    bool askYesNo(const store::Message& question) override;
    void show(const store::Message& message) override;
    std::string text(std::uint32_t id) override;

private:
    const Messages& messages_;
    const ResourceLibrary& library_;
    QPointer<QWidget> owner_;
};

// Start-up's report of a missing or broken resource library: the error box with no owner.
// Returns the exit code the program then ends with (0).
int reportMissingResourceLibrary(MessageLayer& messages);

}  // namespace stashfolio::ui
