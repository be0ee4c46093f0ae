#pragma once
// A pattern typed or left in the file name box of Qt's own file dialog ("*.stw", or several
// separated by blanks or ';'): Qt would take it for a file's name; here it narrows the list of
// files on show instead, as it does in the desktop's own dialogs.

class QFileDialog;
class QString;

namespace stashfolio::sync {

// Whether the text of the file name box is a pattern rather than a name.
bool isNamePattern(const QString& text);

// Shows only the files of the dialog's folder that match the pattern, which stays in the file
// name box. A pattern after a folder ("/media/phone/*.stw") goes to that folder first.
void showMatchingFiles(QFileDialog& dialog, const QString& pattern);

}  // namespace stashfolio::sync
