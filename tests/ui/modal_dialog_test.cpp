#include "ui/modal_dialog.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

namespace stashfolio::ui {
namespace {

// Runs steps once the dialog's modal loop is up.
DialogOpenHook whenUp(std::function<void(QDialog&)> steps) {
    return [steps = std::move(steps)](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog, steps] { steps(dialog); });
    };
}

TEST(ExecModalTest, GivesTheCodeTheDialogEndedWith) {
    QDialog dialog;
    EXPECT_EQ(execModal(dialog, whenUp([](QDialog& d) { d.done(2); })), 2);
    EXPECT_EQ(execModal(dialog, whenUp([](QDialog& d) { d.accept(); })), QDialog::Accepted);
    EXPECT_EQ(execModal(dialog, whenUp([](QDialog& d) { d.reject(); })), QDialog::Rejected);
}

TEST(ExecModalTest, TheHookSeesTheDialogBeforeItIsShown) {
    QDialog dialog;
    bool seenHidden = false;
    execModal(dialog, [&](QDialog& d) {
        seenHidden = &d == &dialog && !d.isVisible();
        QTimer::singleShot(0, &d, &QDialog::accept);
    });
    EXPECT_TRUE(seenHidden);
}

TEST(ExecModalTest, ADialogClosedByItsHookIsNeverShown) {
    QDialog dialog;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        shown = shown || dialog.isVisible();
        dialog.accept();  // ends a loop that should not be running
    });
    watch.start(50);
    EXPECT_EQ(execModal(dialog, [](QDialog& d) { d.reject(); }), QDialog::Rejected);
    EXPECT_FALSE(shown);
}

TEST(ExecModalTest, ARejectionStandsWhateverFollowsIt) {
    // The lock closes the dialog while one of its message boxes is up; the box's answer then
    // accepts it. The caller must still see a cancelled dialog.
    QDialog dialog;
    const int code = execModal(dialog, whenUp([](QDialog& d) {
                                   d.reject();
                                   d.accept();
                               }));
    EXPECT_EQ(code, QDialog::Rejected);
    // The next run starts afresh.
    EXPECT_EQ(execModal(dialog, whenUp([](QDialog& d) { d.accept(); })), QDialog::Accepted);
}

}  // namespace
}  // namespace stashfolio::ui
