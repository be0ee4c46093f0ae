#pragma once
// NotesEditor: the behaviour of the card's notes box below the card pane. The main window owns
// the QPlainTextEdit; this controller gives it the notes zoom, the card's colours, the length
// limit and the Ctrl+Tab key, and carries out the text commands on it.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QPlainTextEdit;

namespace stashfolio::options {
class FontSet;
}

namespace stashfolio::views {

class NotesEditor : public QObject {
public:
    // Typing, pasting and the insert commands never make the notes longer than this many
    // UTF-16 units (a line break counts as one), or than the notes the card brought when they
    // were longer; loading a card's notes is not cut.
    static constexpr int kMaxChars = 64000;
    static constexpr int kZoomLevels = 5;  // 75 %, 100 %, 150 %, 200 %, 300 %
    static constexpr int kDefaultZoom = 1;

    // The font set's number of the font for a zoom level: 8 to 12 for levels 0 to 4, and the
    // 100 % font for any other value.
    static int fontNumberForZoom(int zoom);

    // focusTree moves the keyboard focus to the wallet tree (Ctrl+Tab); it may be empty.
    // edit and fonts must outlive the controller.
    NotesEditor(QPlainTextEdit& edit, options::FontSet& fonts, std::function<void()> focusTree);

    NotesEditor(const NotesEditor&) = delete;
    NotesEditor& operator=(const NotesEditor&) = delete;

    QPlainTextEdit& edit() const { return edit_; }
    // Gives the editor the keyboard focus when it is shown; false when it is hidden.
    bool takeFocus();

    void clearText();
    // Puts in a card's notes whole and starts a fresh undo history.
    void setText(const QString& text);
    QString text() const;
    int textLength() const;

    // Applies the level's font at once and remembers the level, also one outside 0-4 (which
    // shows the 100 % font); the card stores the level in force.
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    // The level whose text-size menu entry carries the check mark; none is checked for a
    // level outside 0-4.
    int textSizeLevel() const { return zoom_; }
    // Sets the zoom for a text-size command; false for any other command.
    bool zoomCommand(int command);

    // The card's colours as 0x00BBGGRR.
    void setTextColor(std::uint32_t bgr);
    void setBackgroundColor(std::uint32_t bgr);
    std::uint32_t textColor() const { return textBgr_; }
    std::uint32_t backgroundColor() const { return backgroundBgr_; }

    // For the menu and toolbar states.
    bool hasSelection() const;
    bool canUndo() const;
    static bool clipboardHasText();

    // Carries out an editing or insert command on the notes; false when it is not one.
    bool textCommand(int command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void contentsChanged(int position, int removed, int added);
    void cutInsertion(int position, int added, int excess);
    void applyColors();

    QPlainTextEdit& edit_;
    options::FontSet& fonts_;
    std::function<void()> focusTree_;
    int zoom_ = kDefaultZoom;
    std::uint32_t textBgr_ = 0x00000000;        // black
    std::uint32_t backgroundBgr_ = 0x00FFFFFF;  // white
    // The length of the notes as loaded: edits may grow them to this or to the limit,
    // whichever is longer. Undo and redo only return to such lengths, so they are never cut.
    int loadedLength_ = 0;
    // The length after the last change, to tell how much a change put in.
    int lastLength_ = 0;
    // Set while the editor changes the text itself, so the limit leaves that change alone.
    bool ownChange_ = false;
};

}  // namespace stashfolio::views
