#include "ui/password_box.h"

#include <QLineEdit>
#include <QStringEncoder>
#include <QTimer>

#include "store/wipe.h"

namespace stashfolio::ui {
namespace {

// More than any password box takes.
constexpr qsizetype kBoxRoom = 128;

// Setting the box's own text again drops its undo record; the caret stays where it was.
void forgetUndo(QLineEdit& box) {
    const int caret = box.cursorPosition();
    const QString shared = box.text();  // the box's own buffer, not a copy
    const bool blocked = box.blockSignals(true);
    box.setText(shared);
    box.blockSignals(blocked);
    box.setCursorPosition(caret);
}

}  // namespace

void emptyPasswordBox(QLineEdit& box) {
    QString room;
    room.reserve(kBoxRoom);
    box.setText(room);
}

void guardPasswordBox(QLineEdit& box, QObject& context) {
    emptyPasswordBox(box);
    // After the change has been handled everywhere, the box is no longer inside its own edit.
    QObject::connect(&box, &QLineEdit::textChanged, &context, [&box, &context] {
        QTimer::singleShot(0, &context, [&box] { forgetUndo(box); });
    });
}

void wipePasswordBox(QLineEdit& box) {
    const QString shared = box.text();  // the box's own buffer, not a copy
    store::secureWipe(const_cast<QChar*>(shared.constData()), std::size_t(shared.capacity()) * sizeof(QChar));
    box.setText(QString());  // also drops the undo record
}

void passwordUtf8(QStringView text, std::string& out) {
    store::wipeString(out);
    out.resize(std::size_t(text.size()) * 3);  // the most UTF-8 takes for UTF-16 units
    QStringEncoder encoder(QStringConverter::Utf8);
    const char* end = encoder.appendToBuffer(out.data(), text);
    out.resize(std::size_t(end - out.data()));  // shrinking keeps the buffer
}

}  // namespace stashfolio::ui
