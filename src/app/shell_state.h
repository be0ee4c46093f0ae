#pragma once
// Gathers, at the moment of a test, what decides whether a command is available: the open
// wallet, the window with the keyboard focus and what the panes hold.

#include <QWidget>

#include "app/commands/availability.h"

namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::app {

class MainFrame;

// What the panes report about their selection and the open card. The views fill these in as
// they arrive; until then nothing is selected and no card is open.
struct PaneFacts {
    bool treeRoot = false;
    bool treeCategory = false;
    bool treeCard = false;
    bool listCategory = false;
    bool listCard = false;
    bool paneCard = false;
    bool viewMode = true;
    bool hasSound = false;
    bool hasHiddenFields = false;
    bool hasHiddenValue = false;
    bool showingHidden = false;
    bool clipboardCard = false;
};

commands::FocusKind focusKindOf(const MainFrame& frame, const QWidget* focus);
// The rename box of the wallet tree or the contents view, when it has the focus.
bool isLabelEditor(const MainFrame& frame, const QWidget* focus);
// The card pane's field editor, when it has the focus.
bool isFieldEditor(const MainFrame& frame, const QWidget* focus);

commands::AvailabilityInputs gatherAvailability(const MainFrame& frame,
                                                const store::WalletFile& wallet,
                                                const PaneFacts& panes, const QWidget* focus);

}  // namespace stashfolio::app
