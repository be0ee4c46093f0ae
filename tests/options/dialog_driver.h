#pragma once
// Drives a modal dialog from inside its own loop: the open hook that the dialogs take runs
// the test's steps once the dialog is up. A dialog the steps leave open is then cancelled,
// so no test waits on a dialog nobody closes, and the driver tells that it stayed open.

#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <utility>

#include "ui/modal_dialog.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::testing {

class DialogDriver {
public:
    explicit DialogDriver(std::function<void(QDialog&)> steps) : steps_(std::move(steps)) {}

    ui::DialogOpenHook hook() {
        return [this](QDialog& dialog) {
            hookedDialog_ = &dialog;
            QTimer::singleShot(0, &dialog, [this, &dialog] { run(dialog); });
        };
    }

    bool ran() const { return ran_; }
    bool stayedOpen() const { return stayedOpen_; }
    QDialog* hookedDialog() const { return hookedDialog_; }

private:
    void run(QDialog& dialog) {
        ran_ = true;
        steps_(dialog);
        if (dialog.isVisible()) {
            stayedOpen_ = true;
            dialog.reject();
        }
    }

    std::function<void(QDialog&)> steps_;
    QDialog* hookedDialog_ = nullptr;
    bool ran_ = false;
    bool stayedOpen_ = false;
};

// Types text into widget key by key, also letters that have no key of their own on a US
// keyboard (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// What the inactivity lock does to a registered dialog: it closes it as cancelled.
inline void lockCloses(QDialog& dialog) {
    dialog.reject();
}

}  // namespace stashfolio::testing
