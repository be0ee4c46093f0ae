#pragma once
// Running the program's modal dialogs. Each dialog hands itself to an open hook as it opens,
// through which the program registers it with the inactivity lock; the lock may then end it
// at any moment with reject(), also while a message box of the dialog is up.

#include <QDialog>

#include <functional>

namespace stashfolio::ui {

// Called with the dialog just before it is shown; may be empty.
using DialogOpenHook = std::function<void(QDialog&)>;

// Shows dialog modally over its owner and waits. The result is QDialog::Rejected whenever the
// dialog was rejected on the way, even when something accepted it afterwards (a message box
// that was answered after the lock had closed the dialog), and also when the hook already
// rejected it before it could be shown; otherwise it is the code the dialog ended with.
int execModal(QDialog& dialog, const DialogOpenHook& onOpen);

}  // namespace stashfolio::ui
