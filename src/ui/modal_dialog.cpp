#include "ui/modal_dialog.h"

#include <QObject>

namespace stashfolio::ui {

int execModal(QDialog& dialog, const DialogOpenHook& onOpen) {
    bool rejected = false;
    const QMetaObject::Connection watch =
        QObject::connect(&dialog, &QDialog::rejected, [&rejected] { rejected = true; });
    if (onOpen) onOpen(dialog);
    // A dialog closed before it was shown must not be shown after all: its modal loop would
    // wait for a dialog that nobody sees.
    const int result = rejected ? QDialog::Rejected : dialog.exec();
    QObject::disconnect(watch);
    return rejected ? QDialog::Rejected : result;
}

}  // namespace stashfolio::ui
