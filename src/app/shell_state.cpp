#include "app/shell_state.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTreeView>

#include "app/main_frame.h"
#include "store/wallet_file.h"

namespace stashfolio::app {
namespace {

using commands::FocusKind;

// isAncestorOf is false for the widget itself, hence the separate comparison. A null on either
// side gives false, so callers can pass an absent focus.
bool isInside(const QWidget* widget, const QWidget* ancestor) {
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

bool clipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

commands::TextBoxFacts factsOf(const QLineEdit& edit) {
    return {edit.hasSelectedText(), edit.isUndoAvailable(), !edit.text().isEmpty(), clipboardHasText()};
}

commands::TextBoxFacts factsOf(const QPlainTextEdit& edit) {
    return {edit.textCursor().hasSelection(), edit.document()->isUndoAvailable(),
            !edit.document()->isEmpty(), clipboardHasText()};
}

}  // namespace

// Item views make their editors children of the viewport, so the box is a deeper descendant of the
// view and is found by ancestry.
bool isLabelEditor(const MainFrame& frame, const QWidget* focus) {
    return qobject_cast<const QLineEdit*>(focus) &&
           (isInside(focus, frame.tree()) || isInside(focus, frame.contents()));
}

bool isFieldEditor(const MainFrame& frame, const QWidget* focus) {
    return qobject_cast<const QLineEdit*>(focus) && isInside(focus, frame.cardPane());
}

// The tree, the contents and the notes match only when they hold the focus themselves, while any
// widget within the card pane counts as the pane. The notes are tested first, so they would keep
// their own kind even if they lay inside it.
FocusKind focusKindOf(const MainFrame& frame, const QWidget* focus) {
    if (!focus || isLabelEditor(frame, focus)) return FocusKind::Other;
    if (focus == frame.tree()) return FocusKind::Tree;
    if (focus == frame.contents()) return FocusKind::Contents;
    if (focus == frame.notes()) return FocusKind::Notes;
    if (isInside(focus, frame.cardPane())) return FocusKind::CardPane;
    return FocusKind::Other;
}

commands::AvailabilityInputs gatherAvailability(const MainFrame& frame,
                                                const store::WalletFile& wallet,
                                                const PaneFacts& panes, const QWidget* focus) {
    commands::AvailabilityInputs in;
    in.open = wallet.isOpen();
    in.locked = wallet.isLocked();
    in.focusPresent = focus != nullptr;
    in.focusKind = focusKindOf(frame, focus);
    if (isLabelEditor(frame, focus)) {
        in.labelEditorFocused = true;
        in.labelEditor = factsOf(*qobject_cast<const QLineEdit*>(focus));
    }
    if (isFieldEditor(frame, focus)) {
        in.fieldEditorFocused = true;
        in.fieldEditorVisible = focus->isVisible();
        in.fieldEditor = factsOf(*qobject_cast<const QLineEdit*>(focus));
    }
    in.notesEditor = factsOf(*frame.notes());
    in.treeRoot = panes.treeRoot;
    in.treeCategory = panes.treeCategory;
    in.treeCard = panes.treeCard;
    in.listCategory = panes.listCategory;
    in.listCard = panes.listCard;
    in.paneCard = panes.paneCard;
    in.viewMode = panes.viewMode;
    in.hasSound = panes.hasSound;
    in.hasHiddenFields = panes.hasHiddenFields;
    in.hasHiddenValue = panes.hasHiddenValue;
    in.showingHidden = panes.showingHidden;
    in.clipboardCard = panes.clipboardCard;
    in.notesVisible = frame.notes()->isVisible();
    return in;
}

}  // namespace stashfolio::app
