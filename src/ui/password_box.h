#pragma once
// A masked line edit that keeps no copy of what was typed once it lets go. Typing goes into
// one buffer reserved up front (a buffer outgrown while typing would be given up with the text
// typed so far in it); the undo record, which a masked box never offers yet keeps, is dropped
// after each change; and the buffer is overwritten before the box is emptied (emptying alone
// leaves the text behind a terminator).

#include <QStringView>

#include <string>

class QLineEdit;
class QObject;

namespace stashfolio::ui {

// Reserves the box's buffer and drops its undo record after each change; the connections end
// with context.
void guardPasswordBox(QLineEdit& box, QObject& context);
// Empties the box into a fresh reserved buffer, as the guard starts it.
void emptyPasswordBox(QLineEdit& box);
// Overwrites the box's text in its own buffer and empties the box, undo record and all.
void wipePasswordBox(QLineEdit& box);
// Text as UTF-8 into out, which is assumed to be wiped by its owner; no other copy is made.
void passwordUtf8(QStringView text, std::string& out);

}  // namespace stashfolio::ui
