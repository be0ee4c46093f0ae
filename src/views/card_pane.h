#pragma once
// CardPane: the right side's card, shown and edited. It lives in the main window's card pane
// widget (id 525) and holds the field list (id 1031), which shows the card's name and fields
// as rows, and the field editor (id 1034), a line edit laid over a row's value while the card
// is edited. It keeps one card at a time and stores it back into the wallet when editing
// ends, and whenever the program asks before the selection moves, the wallet locks or another
// command acts on the wallet.

#include <QModelIndex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "views/card_painter.h"
#include "views/card_properties.h"
#include "views/card_rows.h"
#include "views/card_rows_model.h"
#include "views/card_session.h"

class QLineEdit;
class QMenu;
class QPainter;
class QKeyEvent;
class QMouseEvent;
class QPoint;
class QPushButton;
class QTreeView;
class QWidget;

namespace stashfolio::options {
class FontSet;
}

namespace stashfolio::views {

class NotesEditor;
class CardFieldList;

struct CardPaneServices {
    store::WalletRecords& records;
    const forms::FormCatalog& forms;
    options::FontSet& fonts;
    NotesEditor& notes;
    StringLookup strings;
    // A message the pane could not open or store a card with.
    std::function<void(const store::Message&)> showMessage;
    // The form of the card just loaded, for the status bar.
    std::function<void(const QString& formName)> formShown;
    // After every store that wrote the card: the tree and the contents view follow.
    std::function<void(const CardStoreResult&)> cardStored;
    // The name row's text as soon as its editor lets go of it, before anything is stored.
    std::function<void(std::uint32_t cardId, const QString& name)> nameEdited;
    std::function<void(const CardSoundItems&)> playSound;
    // The pane lets go of its card: a sound of it that still plays ends.
    std::function<void()> stopSound;
    // A click on a web address or e-mail value.
    std::function<void(const CardFieldValue& field)> openLink;
    // secret: the value of a hidden field, shown revealed; clipboard histories should not keep it.
    std::function<void(const QString& text, bool secret)> copyText;
    // The user did something in the pane (for the inactivity lock).
    std::function<void()> activity;
    // The mode, the card or the revealed state changed (for the toolbar and menu states).
    std::function<void()> stateChanged;
    // Ctrl+Tab in the field editor.
    std::function<void()> focusNotes;
    // A store the wallet refused, with no message of the pane's own: the user is told why.
    // The pane keeps the card and what was typed into it.
    std::function<void()> storeRefused;
    // The notice's button: protects the category (asking for the password when needed); true
    // when it is protected now. Without it the pane shows no notice.
    std::function<bool(std::uint32_t categoryId)> protectCategory;
    // A hidden field's value copied without being shown, with the field's label.
    std::function<void(const QString& value, const QString& fieldLabel)> copySecret;
    // The password generator for the hidden field with this label: the new value, or none when
    // it was cancelled. Without it the field's menu offers no generator.
    std::function<std::optional<std::string>(const QString& fieldLabel)> generateSecret;
};

class CardPane : public QObject {
public:
    static constexpr int kFieldListId = 1031;
    static constexpr int kFieldEditorId = 1034;
    static constexpr std::uint32_t kNewCardName = 102;
    static constexpr std::uint32_t kCopyValueText = 24004;  // formats the value shown
    static constexpr std::uint32_t kUnprotectedText = 25320;
    static constexpr std::uint32_t kProtectItText = 25321;
    static constexpr std::uint32_t kCopyMaskedValueText = 25360;
    static constexpr std::uint32_t kGenerateText = 26165;
    static constexpr std::uint32_t kFieldListName = 25523;
    static constexpr std::uint32_t kNoticeName = 25537;
    static constexpr std::uint32_t kHiddenValueName = 25528;  // formats the label
    static constexpr std::uint32_t kShownValueName = 25529;   // formats the label and the value
    static constexpr std::uint32_t kSeparatorName = 25539;
    static constexpr std::uint32_t kValueName = 25540;  // formats the label and the value

    // host is the main window's card pane widget; the pane fills it and must not outlive it.
    CardPane(QWidget& host, CardPaneServices services);
    ~CardPane() override;
    CardPane(const CardPane&) = delete;
    CardPane& operator=(const CardPane&) = delete;

    // Fills the pane with the card and shows it, in edit mode when that was requested; the
    // mode is applied once the caller has returned to the event loop. False, with the
    // message shown, when the card or its form cannot be found.
    bool loadCard(std::uint32_t id, bool playSound);
    // A card just made, from its record as written (it has no payload yet): nothing is read.
    bool loadNewCard(const store::CardRecord& record);
    void clear();
    // Another wallet: each of its unprotected categories gets the notice once again.
    void forgetProtectionNotices() { noticedCategories_.clear(); }
    void requestOpenForEdit() { session_.requestOpenForEdit(); }

    void enterEditMode();
    // Stores the edited card and returns to view mode.
    CardStoreResult finishEditing();
    // Stores the card as it stands; nothing loaded stores nothing and succeeds.
    CardStoreResult storeCard();
    // Before locking, closing or a new card: the card shown is stored and the pane cleared.
    void storePendingAndClear();

    // The keyboard goes to the rows, on the row it was on or the first; in edit mode to the
    // field editor.
    void takeFocus();

    void setRevealed(bool revealed);
    void toggleRevealed() { setRevealed(!session_.revealed()); }
    void playSound() const;
    // The first hidden field that holds a value, or null; copyHiddenValue copies it unseen.
    const CardFieldValue* firstHiddenValue() const;
    void copyHiddenValue();
    // The card properties sheet was accepted for the open card: the card takes the sheet's
    // appearance, picture and sound, keeps its values and notes, is stored and shown again.
    void applyProperties(const OpenCard& accepted);
    // Whether the pane holds a card of an id, and applyProperties, for the card properties command.
    PropertiesPane propertiesPane();
    // Row 0's name, after the card was renamed elsewhere.
    void setName(const QString& name);

    std::uint32_t cardId() const { return session_.cardId(); }
    bool holdsCard() const { return session_.card() != nullptr; }
    bool isViewMode() const { return session_.isViewMode(); }
    bool isEditMode() const { return session_.mode() == PaneMode::Edit; }
    bool revealed() const { return session_.revealed(); }
    bool hasSound() const { return session_.hasSound(); }
    bool hasHiddenFields() const { return session_.hasHiddenFields(); }
    const OpenCard* card() const { return session_.card(); }

    QTreeView* fieldList() const;
    QLineEdit* fieldEditor() const { return editor_; }
    // The bar above the card that says its category is not protected, and its button.
    QWidget* protectionNotice() const { return notice_; }
    QPushButton* protectButton() const { return protectButton_; }
    const CardRowsModel& rows() const { return model_; }
    int editRow() const { return editRow_; }
    // The picture behind the rows; none draws the rows on the card's colour alone.
    void setBackdrop(CardBackdrop* backdrop) { paint_.backdrop = backdrop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showLoaded(const std::optional<store::Message>& failure, bool playSound);
    void applyMode(bool playSound, bool edit);
    void showViewRows();
    void buildViewRows();
    void buildEditRows();
    void setListColours(std::uint32_t text, std::uint32_t background);
    void setListFont(int number);
    void sizeColumns();
    int usableWidth() const;

    void editAt(int row);
    void placeEditor();
    void takeEditorText();
    void copyEditorText();
    void commitEditor();
    void resumeEditing(int row);
    bool editorKey(const QKeyEvent& key);
    void editorLostFocus();

    void listPressed(const QMouseEvent& event);
    void viewClicked(const QPoint& at);
    // The link value under a point in view mode, or null.
    const CardFieldValue* linkAt(const QPoint& at) const;
    void showLinkCursor(const QPoint& at);
    void viewContextMenu(const QPoint& at, const QPoint& global);
    // The menu key on the row that has the keyboard focus.
    void keyboardContextMenu();
    QString accessibleCellText(int row, int column) const;
    // The view row's value cell under a point: its row and whether it is a field's value.
    QModelIndex valueCellAt(const QPoint& at) const;
    void copyUnseen(const CardFieldValue& field);
    // Fills the hidden field with a new secret from the generator and stores the card.
    void generateInto(std::size_t index);

    void paintBackdrop(QPainter& painter);
    void syncNotesIntoCard();
    void report(const CardStoreResult& result, bool storedSecret);

    void createNotice();
    // After a store that put a hidden value into an unprotected category: the notice, the
    // first time for the category.
    void noticeUnprotected(std::uint32_t categoryId);
    void hideNotice();
    void protectPressed();
    void notify() const;

    QWidget& host_;
    CardPaneServices s_;
    CardSession session_;
    CardRowsModel model_;
    CardPaintState paint_;
    CardFieldList* list_ = nullptr;
    QLineEdit* editor_ = nullptr;
    std::unique_ptr<QMenu> copyMenu_;
    QWidget* notice_ = nullptr;
    QPushButton* protectButton_ = nullptr;
    std::uint32_t noticeCategory_ = 0;  // the category the notice is up for; 0: hidden
    std::set<std::uint32_t> noticedCategories_;
    int editRow_ = -1;
    bool viewBuilt_ = false;
    int lastLayout_ = 255;
    // Each load gets a number, so a mode switch posted for an earlier card does nothing.
    std::uint64_t loadNumber_ = 0;
};

}  // namespace stashfolio::views
