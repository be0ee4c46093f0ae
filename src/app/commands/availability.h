#pragma once
// Whether a command can be carried out at this moment. The router drops commands that are not
// available (accelerators included), the menus grey them when they drop down and the idle
// update enables and disables the toolbar buttons by the same test. Availability is never
// stored: the caller gathers the inputs at the moment of the test.

namespace stashfolio::app::commands {

// What kind of window has the keyboard focus when a command arrives.
enum class FocusKind {
    Other = 0,     // any other window, for example a label editor or the card's field editor
    Tree = 1,      // the wallet tree
    Contents = 2,  // the contents view
    Notes = 3,     // the card notes editor
    CardPane = 4,  // the card pane itself
};

// The facts of one text box that decide its editing commands.
struct TextBoxFacts {
    bool hasSelection = false;      // a non-empty selection
    bool canUndo = false;
    bool hasText = false;           // its text is not empty
    bool clipboardHasText = false;  // the clipboard offers text to paste
};

struct AvailabilityInputs {
    bool open = false;    // a wallet is open
    bool locked = false;  // the open wallet is locked

    bool focusPresent = false;  // some window of the program has the keyboard focus
    FocusKind focusKind = FocusKind::Other;

    bool labelEditorFocused = false;  // the rename box of the tree or the contents view
    TextBoxFacts labelEditor;
    bool fieldEditorFocused = false;  // the card pane's field editor ...
    bool fieldEditorVisible = false;  // ... counts only while it is shown
    TextBoxFacts fieldEditor;
    TextBoxFacts notesEditor;  // used while the focus kind is Notes

    bool treeRoot = false;  // the tree's selection is the wallet root / a category / a card
    bool treeCategory = false;
    bool treeCard = false;
    bool listCategory = false;  // a category / card icon is selected in the contents view
    bool listCard = false;

    bool paneCard = false;         // the card pane holds a card
    bool viewMode = false;         // the card pane is in view mode (not editing)
    bool hasSound = false;         // the card in the pane has a sound
    bool hasHiddenFields = false;  // the card in the pane has hidden field values
    bool hasHiddenValue = false;   // ... and one of them holds a value
    bool showingHidden = false;    // the pane currently shows the hidden values
    bool clipboardCard = false;    // the clipboard holds a card in the program's format
    bool notesVisible = false;     // the notes editor is shown

    bool deviceManagerFound = false;  // the desktop's device manager is installed
};

bool isAvailable(int command, const AvailabilityInputs& in);

}  // namespace stashfolio::app::commands
