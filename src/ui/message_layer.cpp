#include "ui/message_layer.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <utility>

#include "ui/resource_library.h"

namespace stashfolio::ui {
namespace {

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDefaultNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The default button of the set: its first one, as on the boxes users know, unless the set
// says otherwise.
QMessageBox::StandardButton defaultButton(MessageButtons buttons) {
    // YesNo and YesNoDefaultNo get the same two buttons from qtButtons() and differ only here, in
    // the one that Enter presses.
    switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel: return QMessageBox::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return QMessageBox::Yes;
        case MessageButtons::YesNoDefaultNo: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return QMessageBox::NoIcon;
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer answerOf(int pressed, MessageButtons buttons) {
    switch (pressed) {
        case QMessageBox::Ok: return MessageAnswer::Ok;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        // A result that is no button, such as the 0 left by a reject() from outside, counts as a
        // dismissal.
        default: return dismissAnswer(buttons);
    }
}

// The buttons of the set in the order their names are given.
std::vector<QMessageBox::StandardButton> buttonOrder(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return {QMessageBox::Ok};
        case MessageButtons::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDefaultNo: return {QMessageBox::Yes, QMessageBox::No};
        case MessageButtons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    }
    return {};
}

QString filled(const QString& format, const std::vector<store::MessageArg>& args) {
    // Without arguments the text skips fillFormat(), so a percent sign in it, as in "50%", stays
    // as written.
    if (args.empty()) return format;
    return QString::fromStdString(store::fillFormat(format.toStdString(), args));
}

}  // namespace

MessageAnswer dismissAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::YesNo:
        case MessageButtons::YesNoDefaultNo: return MessageAnswer::No;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

MessageAnswer QtMessageLayer::present(QWidget* owner, const MessageBoxRequest& box) {
    QMessageBox dialog(qtIcon(box.style.icon), box.caption, box.text, qtButtons(box.style.buttons),
                       owner);
    dialog.setTextFormat(Qt::PlainText);
    dialog.setDefaultButton(defaultButton(box.style.buttons));
    const auto order = buttonOrder(box.style.buttons);
    for (std::size_t i = 0; i < order.size() && i < box.buttonTexts.size(); ++i) {
        if (QAbstractButton* button = dialog.button(order[i])) button->setText(box.buttonTexts[i]);
    }
    return answerOf(dialog.exec(), box.style.buttons);
}

// Keeps references to both, so the library and the layer must outlive this object.
Messages::Messages(const ResourceLibrary& library, MessageLayer& layer)
    : library_(library), layer_(layer) {}

MessageAnswer Messages::show(QWidget* owner, std::uint32_t textId, std::uint32_t captionId,
                             MessageStyle style, std::vector<store::MessageArg> args) const {
    return showNamed(owner, textId, captionId, style, std::move(args), {});
}

MessageAnswer Messages::showNamed(QWidget* owner, std::uint32_t textId, std::uint32_t captionId, MessageStyle style,
                                  std::vector<store::MessageArg> args,
                                  const std::vector<std::uint32_t>& buttonIds) const {
    MessageBoxRequest box;
    box.textId = textId;
    box.captionId = captionId;
    box.style = style;
    box.text = filled(library_.messageText(textId), args);
    box.caption = library_.captionText(captionId);
    box.args = std::move(args);
    for (const std::uint32_t id : buttonIds) box.buttonTexts.push_back(library_.windowText(id));
    return layer_.present(owner, box);
}

// Leaves args empty and runs no formatting, so percent signs in the caller's text are kept.
MessageAnswer Messages::showText(QWidget* owner, std::uint32_t textId, const QString& text,
                                 std::uint32_t captionId, MessageStyle style) const {
    MessageBoxRequest box;
    box.textId = textId;
    box.captionId = captionId;
    box.style = style;
    box.text = text;
    box.caption = library_.captionText(captionId);
    return layer_.present(owner, box);
}

QString Messages::text(std::uint32_t id, const std::vector<store::MessageArg>& args) const {
    return filled(library_.messageText(id), args);
}

MessageWalletHost::MessageWalletHost(const Messages& messages, const ResourceLibrary& library)
    : messages_(messages), library_(library) {}

void MessageWalletHost::setOwner(QWidget* owner) {
    // owner_ is a QPointer: it turns null when the window is destroyed, and later boxes then
    // appear without an owner.
    owner_ = owner;
}

// Only a Yes answer gives true; dismissing the real box answers No and so gives false.
bool MessageWalletHost::askYesNo(const store::Message& question) {
    const MessageStyle style{MessageButtons::YesNo, question.icon};
    return messages_.show(owner_, question.textId, question.titleId, style, question.args) ==
           MessageAnswer::Yes;
}

void MessageWalletHost::show(const store::Message& message) {
    messages_.show(owner_, message.textId, message.titleId, {MessageButtons::Ok, message.icon},
                   message.args);
}

std::string MessageWalletHost::text(std::uint32_t id) {
    return library_.windowText(id).toStdString();
}

int reportMissingResourceLibrary(MessageLayer& messages) {
    MessageBoxRequest box;
    box.style = {MessageButtons::Ok, MessageIcon::Error};
    box.text = missingResourceLibraryText();
    box.caption = missingResourceLibraryCaption();
    messages.present(nullptr, box);
    return 0;
}

}  // namespace stashfolio::ui
