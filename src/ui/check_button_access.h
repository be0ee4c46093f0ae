#pragma once
// A toolbar's check button as a screen reader works it. The toolkit's own toggle of such a
// button only flips its state, and the command behind it never runs; a button marked here
// offers a toggle that clicks it, as the mouse does, so the command runs and the state follows
// from what the command did.

class QAbstractButton;

namespace stashfolio::ui {

// Marks the button; its accessible object is made anew with the toggle that clicks.
void clickOnAccessibleToggle(QAbstractButton& button);

}  // namespace stashfolio::ui
