#pragma once
// The editing commands that a focused text box takes before the command table sees them: the
// rename box of the tree and the contents view, the card pane's field editor and the notes.

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace stashfolio::app {

// The texts the insert commands put in, in the user's locale, each followed by one space
// (the date and time, the date, the long date with the time), or "www." and the login name.
QString insertedText(int command);

// Carries out an editing command on a one-line box; false when the box does not take it.
// The field editor also takes the insert commands; the rename box does not.
bool applyLineEditCommand(QLineEdit& edit, int command, bool takesInserts);
// The same for the notes editor.
bool applyNotesCommand(QPlainTextEdit& edit, int command);

}  // namespace stashfolio::app
