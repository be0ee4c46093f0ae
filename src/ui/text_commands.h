#pragma once
// The editing commands that a focused text box takes before the command table sees them: the
// rename box of the tree and the contents view, the card pane's field editor and the notes.

#include <QString>

class QLineEdit;
class QLocale;
class QPlainTextEdit;

namespace stashfolio::ui {

// The texts the insert commands put in, in the user's locale (the default locale, which is the
// system's unless the program sets another): the time and the short date, each followed by one
// space, the long date with the time, "www." and the login name. Times never show seconds.
QString insertedText(int command);

// The locale's short time format with its seconds (and any fraction of them) taken out, with
// the separator before them: "HH:mm:ss" becomes "HH:mm", "h:mm:ss AP" becomes "h:mm AP".
QString timeFormatWithoutSeconds(const QLocale& locale);

// Carries out an editing command on a one-line box; false when the box does not take it.
// The field editor also takes the insert commands; the rename box does not.
bool applyLineEditCommand(QLineEdit& edit, int command, bool takesInserts);
// The same for the notes editor.
bool applyNotesCommand(QPlainTextEdit& edit, int command);

}  // namespace stashfolio::ui
