#include "views/notes_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"
#include "ui/text_commands.h"
#include "options/font_set.h"

namespace stashfolio::views {
namespace {

namespace c = ui::commands;

constexpr int kFirstZoomFont = 8;
constexpr int kHundredPercentFont = 9;

int documentLength(const QTextDocument& document) {
    // characterCount includes the separator after the last paragraph.
    return document.characterCount() - 1;
}

bool isCtrlTab(const QKeyEvent& key) {
    const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
    return tab && key.modifiers().testFlag(Qt::ControlModifier);
}

// The nearest position at or before index that lies between two characters as the user sees
// them (never inside a surrogate pair or between a base and its combining marks).
int characterStartAtOrBefore(const QString& text, int index) {
    if (index <= 0) return 0;
    if (index >= text.size()) return static_cast<int>(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index);
    if (finder.isAtBoundary()) return index;
    return std::max(static_cast<int>(finder.toPreviousBoundary()), 0);
}

// The notes editor puts its own line ending after the date and time and a space after the
// user name; the field editor does not, so these two differ from the shared insert texts.
QString notesSuffix(int command) {
    if (command == c::kInsertDateTime) return QStringLiteral("\n");
    if (command == c::kInsertUserName) return QStringLiteral(" ");
    return {};
}

}  // namespace

int NotesEditor::fontNumberForZoom(int zoom) {
    if (zoom < 0 || zoom >= kZoomLevels) return kHundredPercentFont;
    return kFirstZoomFont + zoom;
}

NotesEditor::NotesEditor(QPlainTextEdit& edit, options::FontSet& fonts,
                         std::function<void()> focusTree)
    : edit_(edit), fonts_(fonts), focusTree_(std::move(focusTree)) {
    edit_.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_.setTabChangesFocus(false);
    edit_.installEventFilter(this);
    connect(edit_.document(), &QTextDocument::contentsChange, this, &NotesEditor::contentsChanged);
    loadedLength_ = lastLength_ = documentLength(*edit_.document());
    applyColors();
}

bool NotesEditor::takeFocus() {
    if (!edit_.isVisible()) return false;
    edit_.setFocus(Qt::OtherFocusReason);
    return true;
}

void NotesEditor::clearText() { setText(QString()); }

void NotesEditor::setText(const QString& text) {
    ownChange_ = true;
    edit_.setPlainText(text);
    ownChange_ = false;
    loadedLength_ = lastLength_ = documentLength(*edit_.document());
}

QString NotesEditor::text() const { return edit_.toPlainText(); }

int NotesEditor::textLength() const { return documentLength(*edit_.document()); }

void NotesEditor::setZoom(int zoom) {
    zoom_ = zoom;
    if (const QFont* font = fonts_.font(fontNumberForZoom(zoom))) edit_.setFont(*font);
    edit_.viewport()->update();
}

bool NotesEditor::zoomCommand(int command) {
    const auto level = c::notesTextSizeLevel(command);
    if (!level) return false;
    setZoom(*level);
    return true;
}

void NotesEditor::setTextColor(std::uint32_t bgr) {
    textBgr_ = bgr;
    applyColors();
}

void NotesEditor::setBackgroundColor(std::uint32_t bgr) {
    backgroundBgr_ = bgr;
    applyColors();
}

void NotesEditor::applyColors() {
    QPalette palette = edit_.palette();
    palette.setColor(QPalette::Text, options::colorFromBgr(textBgr_));
    palette.setColor(QPalette::Base, options::colorFromBgr(backgroundBgr_));
    edit_.setPalette(palette);
    edit_.viewport()->update();
}

bool NotesEditor::hasSelection() const { return edit_.textCursor().hasSelection(); }

bool NotesEditor::canUndo() const { return edit_.document()->isUndoAvailable(); }

bool NotesEditor::clipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool NotesEditor::textCommand(int command) {
    const QString suffix = notesSuffix(command);
    if (suffix.isEmpty()) return ui::applyNotesCommand(edit_, command);
    // One replacement, so that one undo takes the whole insertion back.
    edit_.insertPlainText(ui::insertedText(command) + suffix);
    return true;
}

bool NotesEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &edit_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (!isCtrlTab(*static_cast<QKeyEvent*>(event))) return false;
    // Claiming the shortcut override keeps a window shortcut on Ctrl+Tab from taking the key.
    event->accept();
    if (type == QEvent::KeyPress && focusTree_) focusTree_();
    return true;
}

// Every way text gets in (keys, paste, drop, input methods, the insert commands) ends here,
// so the limit is kept by taking the part beyond it back out of what was just put in.
void NotesEditor::contentsChanged(int position, int /*removed*/, int added) {
    if (ownChange_) return;
    const int length = documentLength(*edit_.document());
    const int allowed = std::max(kMaxChars, loadedLength_);
    if (length > allowed) cutInsertion(position, added, length - allowed);
    lastLength_ = documentLength(*edit_.document());
}

void NotesEditor::cutInsertion(int position, int added, int excess) {
    QTextDocument& document = *edit_.document();
    const int length = documentLength(document);
    const int growth = length - lastLength_;
    // A change at the start of the document is reported as the whole document; the caret,
    // which every kind of insertion leaves behind what it put in, tells where it really ends.
    int end = edit_.textCursor().position();
    if (end < position || end > position + added || end - growth < 0)
        end = std::clamp(position + added, growth, length);
    const int earliest = end - growth;  // nothing that was there before is taken out
    const int cutFrom = std::max(characterStartAtOrBefore(document.toPlainText(), end - excess),
                                 earliest);

    ownChange_ = true;
    QTextCursor cursor(&document);
    // The cut belongs to the insertion's undo step: undo takes both back together.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(cutFrom);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    ownChange_ = false;
}

}  // namespace stashfolio::views
