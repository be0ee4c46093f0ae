#include "views/card_pane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "options/font_set.h"
#include "store/wallet_host.h"
#include "store/wipe.h"
#include "views/card_properties.h"
#include "views/notes_editor.h"

namespace stashfolio::views {

// The field list: a report-mode list whose rows the card painter draws. Clicks, the context
// menu and the focus go to the pane; it never selects anything itself.
class CardFieldList : public QTreeView {
public:
    using QTreeView::QTreeView;

    std::function<void(const QMouseEvent&)> pressed;
    std::function<void(const QPoint& at, const QPoint& global)> contextMenu;
    std::function<void()> keyboardMenu;
    std::function<void()> focusGained;
    std::function<void(const QPoint& at)> hovered;
    std::function<void()> geometryChanged;
    std::function<void(QPainter&)> paintBeneathRows;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (pressed) pressed(*event);
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (hovered) hovered(event->position().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (event->reason() == QContextMenuEvent::Keyboard) {
            if (keyboardMenu) keyboardMenu();
        } else if (contextMenu) {
            contextMenu(event->pos(), event->globalPos());
        }
        event->accept();
    }
    void focusInEvent(QFocusEvent* event) override {
        QTreeView::focusInEvent(event);
        if (focusGained) focusGained();
    }
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(viewport());
            if (paintBeneathRows) paintBeneathRows(painter);
        }
        QTreeView::paintEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QTreeView::resizeEvent(event);
        if (geometryChanged) geometryChanged();
    }
    void scrollContentsBy(int dx, int dy) override {
        QTreeView::scrollContentsBy(dx, dy);
        if (geometryChanged) geometryChanged();
    }
};

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CardPane::CardPane(QWidget& host, CardPaneServices services)
    : QObject(&host), host_(host), s_(std::move(services)) {
    list_ = new CardFieldList(&host_);
    list_->setObjectName(QStringLiteral("c%1").arg(kFieldListId));
    list_->setRootIsDecorated(false);
    list_->setHeaderHidden(true);
    list_->setUniformRowHeights(true);
    list_->setItemsExpandable(false);
    list_->setIndentation(0);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    list_->viewport()->setAutoFillBackground(true);
    list_->setItemDelegate(new CardRowDelegate(s_.fonts, paint_, list_));
    list_->setModel(&model_);
    list_->setAccessibleName(qt(s_.strings(kFieldListName)));
    list_->setAllColumnsShowFocus(true);
    host_.setFocusProxy(list_);
    model_.setAccessibleText([this](int row, int column) { return accessibleCellText(row, column); });
    auto* layout = new QVBoxLayout(&host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createNotice();
    layout->addWidget(notice_);
    layout->addWidget(list_);

    editor_ = new QLineEdit(list_->viewport());
    editor_->setObjectName(QStringLiteral("c%1").arg(kFieldEditorId));
    editor_->setFrame(false);
    // A faint tint marks the row being edited; the list itself stays white.
    QPalette tint = editor_->palette();
    tint.setColor(QPalette::Base, QColor(0xEA, 0xF2, 0xFF));
    editor_->setPalette(tint);
    if (const QFont* font = s_.fonts.font(3)) editor_->setFont(*font);
    editor_->hide();
    editor_->installEventFilter(this);
    QObject::connect(editor_, &QLineEdit::selectionChanged, this, [this] { notify(); });

    list_->pressed = [this](const QMouseEvent& event) { listPressed(event); };
    list_->contextMenu = [this](const QPoint& at, const QPoint& global) { viewContextMenu(at, global); };
    list_->keyboardMenu = [this] { keyboardContextMenu(); };
    list_->focusGained = [this] { takeEditorText(); };
    list_->setMouseTracking(true);
    list_->hovered = [this](const QPoint& at) { showLinkCursor(at); };
    list_->geometryChanged = [this] {
        sizeColumns();
        placeEditor();
    };
    list_->paintBeneathRows = [this](QPainter& painter) { paintBackdrop(painter); };
}

CardPane::~CardPane() = default;

QTreeView* CardPane::fieldList() const { return list_; }

// ---- Loading and the two modes ----

bool CardPane::loadCard(std::uint32_t id, bool playSound) {
    clear();
    return showLoaded(session_.load(s_.records, s_.forms, id), playSound);
}

bool CardPane::loadNewCard(const store::CardRecord& record) {
    clear();
    return showLoaded(session_.load(s_.forms, store::CardContent{record, {}}), true);
}

bool CardPane::showLoaded(const std::optional<store::Message>& failure, bool playSound) {
    if (failure) {
        if (s_.showMessage) s_.showMessage(*failure);
        clear();
        return false;
    }
    OpenCard& card = *session_.card();
    if (const forms::CardForm* form = s_.forms.findForm(card.form); form && s_.formShown) {
        s_.formShown(form->nameString ? qt(s_.strings(form->nameString)) : qt(form->name));
    }
    s_.notes.setText(qt(card.notes));
    card.zoomInUse = notesZoomOnOpening(card.zoomChoice, card.zoomInUse);
    s_.notes.setZoom(card.zoomInUse);
    s_.notes.setTextColor(card.notesTextColour);
    s_.notes.setBackgroundColor(card.notesBackColour);
    paint_.card = &card;
    if (paint_.backdrop) paint_.backdrop->cardShown(&card);

    const bool edit = session_.mode() == PaneMode::Edit;
    const std::uint64_t load = loadNumber_;
    QMetaObject::invokeMethod(
        this, [this, load, playSound, edit] {
            if (load == loadNumber_) applyMode(playSound, edit);
        },
        Qt::QueuedConnection);
    notify();
    return true;
}

void CardPane::clear() {
    hideNotice();
    if (holdsCard() && s_.stopSound) s_.stopSound();
    ++loadNumber_;
    editor_->hide();
    editRow_ = -1;
    session_.clear();
    paint_.card = nullptr;
    if (paint_.backdrop) paint_.backdrop->cardShown(nullptr);
    paint_.editMode = false;
    viewBuilt_ = false;
    model_.setRows({}, 1);
    notify();
}

// Runs once the load that posted it has returned: the sound, then the rows of the mode.
void CardPane::applyMode(bool playSound, bool edit) {
    if (s_.activity) s_.activity();
    // The card is present here: a clear since the load would have changed the number and stopped
    // the call.
    if (playSound && session_.card()->sound && session_.card()->sound->playOnOpen) this->playSound();
    if (edit) {
        buildEditRows();
    } else {
        showViewRows();
    }
    notify();
}

void CardPane::showViewRows() {
    const OpenCard& card = *session_.card();
    paint_.editMode = false;
    // Rows built for the same layout are kept and only masked or unmasked; edit mode resets
    // viewBuilt_, because it puts its own rows into the same model.
    if (!viewBuilt_ || card.layout != lastLayout_) {
        viewBuilt_ = true;
        setListFont(kViewFont);
        buildViewRows();
    } else {
        setRevealed(session_.revealed());
    }
    setListColours(card.textColour, card.backColour);
}

void CardPane::buildViewRows() {
    const OpenCard& card = *session_.card();
    const ViewLayout layout = viewLayoutOf(card.layout);
    const bool twoColumns = layout == ViewLayout::ValueThenLabel || layout == ViewLayout::LabelThenValue;
    model_.setRows(views::buildViewRows(card, session_.revealed(), s_.strings), twoColumns ? 2 : 1);
    lastLayout_ = card.layout;
    sizeColumns();
}

void CardPane::enterEditMode() {
    if (!session_.enterEditMode()) return;
    buildEditRows();
    notify();
}

void CardPane::buildEditRows() {
    paint_.editMode = true;
    viewBuilt_ = false;
    setListFont(kEditFont);
    setListColours(kBlack, kWhite);
    editRow_ = -1;
    model_.setRows(views::buildEditRows(*session_.card(), s_.strings), 2);
    // A first guess from the usable width alone; sizeColumns then measures the labels and replaces
    // it.
    const ColumnWidths initial = initialEditColumns(usableWidth());
    list_->setColumnWidth(0, initial.first);
    list_->setColumnWidth(1, initial.second);
    sizeColumns();
    // Comes last, since the editor is placed from the final rows and column widths.
    editAt(0);
}

CardStoreResult CardPane::finishEditing() {
    if (!isEditMode()) return {true, false, cardId(), std::nullopt};
    if (cardId() == 0 && !session_.openedForEditing()) return {true, false, 0, std::nullopt};
    const int row = editRow_;
    commitEditor();
    syncNotesIntoCard();
    const bool secret = hasUnstoredSecret(*session_.card());
    CardStoreResult result = session_.finishEditing(s_.records);
    report(result, secret);
    if (session_.isViewMode()) {
        editor_->hide();
        showViewRows();
    } else {
        resumeEditing(row);
    }
    notify();
    return result;
}

CardStoreResult CardPane::storeCard() {
    if (!holdsCard()) return {true, false, 0, std::nullopt};
    const int row = editRow_;
    commitEditor();
    syncNotesIntoCard();
    const bool secret = hasUnstoredSecret(*session_.card());
    CardStoreResult result = session_.store(s_.records);
    report(result, secret);
    if (!result.stored) resumeEditing(row);
    return result;
}

// After a store the wallet refused, the editor opens again on the row it was on, with the
// text the user typed (the rows keep it).
void CardPane::resumeEditing(int row) {
    if (row >= 0) editAt(row);
}

void CardPane::storePendingAndClear() {
    if (!holdsCard()) return;
    // With the host hidden, the card is dropped unstored.
    if (host_.isVisible()) storeCard();
    clear();
}

void CardPane::report(const CardStoreResult& result, bool storedSecret) {
    if (result.failure && s_.showMessage) s_.showMessage(*result.failure);
    if (!result.stored && !result.failure && s_.storeRefused) s_.storeRefused();
    if (!result.stored || result.id == 0) return;
    const std::uint32_t category = session_.card()->category;
    if (s_.cardStored) s_.cardStored(result);
    if (storedSecret) noticeUnprotected(category);
}

// ---- The notice of an unprotected category ----

void CardPane::createNotice() {
    auto* frame = new QFrame(&host_);
    frame->setFrameShape(QFrame::StyledPanel);
    notice_ = frame;
    notice_->setObjectName(QStringLiteral("unprotectedNotice"));
    notice_->setAccessibleName(qt(s_.strings(kNoticeName)));
    notice_->setAutoFillBackground(true);
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC8));  // a pale warning yellow
    palette.setColor(QPalette::WindowText, Qt::black);
    notice_->setPalette(palette);
    auto* text = new QLabel(qt(s_.strings(kUnprotectedText)), notice_);
    text->setWordWrap(true);
    protectButton_ = new QPushButton(qt(s_.strings(kProtectItText)), notice_);
    auto* row = new QHBoxLayout(notice_);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(text, 1);
    row->addWidget(protectButton_);
    QObject::connect(protectButton_, &QPushButton::clicked, this, [this] { protectPressed(); });
    notice_->hide();
}

// Once per category: a second card does not bring it back, nor does the same card stored again.
void CardPane::noticeUnprotected(std::uint32_t categoryId) {
    if (!s_.protectCategory || noticedCategories_.count(categoryId) != 0) return;
    if (s_.records.isCategoryProtected(categoryId) != 0) return;
    noticeCategory_ = categoryId;
    notice_->show();
    // A store on the way to another category's card takes the notice down at once; the
    // category counts as told only when the notice is still up once the program is idle.
    QMetaObject::invokeMethod(
        this, [this, categoryId] {
            if (noticeCategory_ == categoryId) noticedCategories_.insert(categoryId);
        },
        Qt::QueuedConnection);
}

void CardPane::hideNotice() {
    noticeCategory_ = 0;
    notice_->hide();
}

// The card is stored first, so that the category's cards are enciphered with its latest values.
void CardPane::protectPressed() {
    const std::uint32_t category = noticeCategory_;
    if (category == 0) return;
    noticedCategories_.insert(category);
    if (holdsCard() && !storeCard().stored) return;
    if (!s_.protectCategory(category)) return;
    hideNotice();
    // The card's record now says it is enciphered; the pane's copy follows the file.
    if (OpenCard* card = session_.card(); card && card->id != 0) {
        if (const auto record = s_.records.readCardRecord(card->id)) card->record = *record;
    }
}

void CardPane::syncNotesIntoCard() {
    OpenCard& card = *session_.card();
    card.notes = s_.notes.text().toStdString();
    card.zoomInUse = static_cast<std::uint16_t>(s_.notes.zoom());
}

void CardPane::setRevealed(bool revealed) {
    session_.setRevealed(revealed);
    // The existing rows are masked or unmasked rather than built anew. In edit mode the flag is
    // only remembered, and buildViewRows reads it later.
    if (session_.isViewMode() && viewBuilt_) {
        std::vector<CardRow> rows = model_.rows();
        applyReveal(rows, *session_.card(), revealed);
        model_.setRows(std::move(rows), model_.columnCount());
    }
    notify();
}

void CardPane::playSound() const {
    if (hasSound() && s_.playSound) s_.playSound(*session_.card()->sound);
}

void CardPane::applyProperties(const OpenCard& accepted) {
    OpenCard* card = session_.card();
    if (!card) return;
    // Typed texts go into the card first, because buildEditRows below makes the rows from the card
    // again and would lose them.
    commitEditor();
    takeAppearance(*card, accepted);
    card->picture = accepted.picture;
    card->sound = accepted.sound;
    storeCard();
    if (paint_.backdrop) paint_.backdrop->cardShown(card);
    s_.notes.setTextColor(card->notesTextColour);
    s_.notes.setBackgroundColor(card->notesBackColour);
    if (isEditMode()) {
        buildEditRows();
    } else {
        // Forces a rebuild: with an unchanged layout the old rows would be kept, with column
        // widths measured for the former label font.
        viewBuilt_ = false;
        showViewRows();
    }
    list_->viewport()->update();
    notify();
}

PropertiesPane CardPane::propertiesPane() {
    return {[this](std::uint32_t id) { return holdsCard() && cardId() == id; },
            [this](const OpenCard& accepted) { applyProperties(accepted); }};
}

void CardPane::setName(const QString& name) {
    OpenCard* card = session_.card();
    if (!card || model_.rowCount() == 0) return;
    card->name = cutName(name.toStdString());
    // Row 0 is the name in both modes; edit mode has its text in column 1, beside the label.
    model_.setCell(0, isEditMode() ? 1 : 0, card->name);
    if (editRow_ == 0) editor_->setText(qt(card->name));
}

void CardPane::notify() const {
    if (s_.stateChanged) s_.stateChanged();
}

// ---- The list's look ----

void CardPane::setListColours(std::uint32_t text, std::uint32_t background) {
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, options::colorFromBgr(background));
    palette.setColor(QPalette::Window, options::colorFromBgr(background));
    palette.setColor(QPalette::Text, options::colorFromBgr(text));
    list_->setPalette(palette);
    list_->viewport()->update();
}

void CardPane::setListFont(int number) {
    if (const QFont* font = s_.fonts.font(number)) list_->setFont(*font);
}

int CardPane::usableWidth() const {
    const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // The scroll bar's width is set aside even while no bar shows, so the columns keep their
    // widths when one appears: 300 pixels with a 16-pixel bar leave 284.
    return std::max(0, list_->contentsRect().width() - scrollBar);
}

void CardPane::sizeColumns() {
    const OpenCard* card = session_.card();
    if (!card || model_.rowCount() == 0) return;
    const auto measure = [this](int fontNumber) {
        const QFont* font = s_.fonts.font(fontNumber);
        return [metrics = QFontMetrics(font ? *font : QFont())](std::string_view text) {
            return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
        };
    };
    const ColumnWidths widths =
        isEditMode() ? editColumns(model_.rows(), usableWidth(), measure(kPlainLabelFont))
                     : viewColumns(viewLayoutOf(card->layout), model_.rows(), usableWidth(),
                                   measure(viewLabelFont(*card)));
    if (isEditMode()) paint_.labelColumnWidth = widths.first;
    list_->setColumnWidth(0, widths.first);
    if (model_.columnCount() > 1) list_->setColumnWidth(1, widths.second);
    list_->viewport()->update();
}

// With a picture, rows that all fit get it whole beneath them; otherwise each row draws its
// slice, so the picture scrolls with the rows.
void CardPane::paintBackdrop(QPainter& painter) {
    // Runs before the rows in each paint and measures them afresh, so that the delegate reads
    // values of this paint. An early return leaves rowsFit false, and view rows then draw their
    // own slices.
    paint_.rowsFit = false;
    const int rows = model_.rowCount();
    if (rows == 0) return;
    const QRect first = list_->visualRect(model_.index(0, 0));
    const QRect last = list_->visualRect(model_.index(rows - 1, 0));
    paint_.firstRowTop = first.top();
    paint_.rowsHeight = last.bottom() - first.top() + 1;
    if (!paint_.backdrop || paint_.editMode || !session_.card()) return;
    const QSize client = list_->viewport()->size();
    if (paint_.rowsHeight > client.height()) return;
    paint_.rowsFit = true;
    const QPixmap surface =
        paint_.backdrop->composedSurface(client, options::colorFromBgr(session_.card()->backColour));
    if (!surface.isNull()) painter.drawPixmap(0, 0, surface);
}

// ---- Editing in place ----

void CardPane::editAt(int row) {
    if (!isEditMode() || row < 0 || row >= model_.rowCount()) return;
    // Comes before the check below, so a row whose editor is open but scrolled away is brought
    // back into view.
    list_->scrollTo(model_.index(row, 1));
    if (row == editRow_ && editor_->isVisible()) return;
    // The former row's text must be saved while editRow_ still names that row.
    takeEditorText();
    editRow_ = row;
    placeEditor();
    const QString text = model_.index(row, 1).data().toString();
    editor_->setText(text);
    editor_->show();
    // A new card's stock name is selected whole, so typing replaces it; other texts get the cursor
    // at their end.
    if (text == qt(s_.strings(kNewCardName))) {
        editor_->selectAll();
    } else {
        editor_->end(false);
    }
    editor_->setFocus();
    list_->viewport()->update();
}

void CardPane::placeEditor() {
    if (editRow_ < 0 || !isEditMode()) return;
    const QRect cell = list_->visualRect(model_.index(editRow_, 1));
    const int left = cell.left() + 7;
    const int top = cell.top() + 2;
    const int right = cell.left() + cell.width();  // just past the cell
    const int bottom = cell.top() + cell.height();
    // The editor leaves the cell's bottom pixel free for the grey rule. A cell at top 40 with
    // height 22 ends at row 61; the editor starts at 42 with height 62 - 3 - 40 = 19, so it covers
    // 42 to 60.
    editor_->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - 3 - cell.top()));
}

// The editor's text goes into its row's value cell; the editor hides, the row stays.
void CardPane::takeEditorText() {
    if (editRow_ < 0 || !editor_->isVisible()) return;
    copyEditorText();
    editor_->hide();
}

void CardPane::copyEditorText() {
    if (editRow_ < 0) return;
    model_.setCell(editRow_, 1, cutValue(editor_->text().toStdString()));
}

void CardPane::commitEditor() {
    if (!isEditMode()) return;
    if (editRow_ >= 0) {
        copyEditorText();
        // editRow_ is reset only after the hiding, which can run editorLostFocus; for row 0 that
        // still reports the edited name.
        editor_->hide();
        editRow_ = -1;
    }
    std::vector<std::string> values;
    // Row 0 is the name, so values[0] comes from row 1: a name and 3 fields give 4 rows and 3
    // values.
    for (std::size_t row = 1; row < model_.rows().size(); ++row) values.push_back(model_.rows()[row].second);
    commitEditedTexts(*session_.card(), model_.rows().empty() ? "" : model_.rows()[0].second, values);
}

void CardPane::editorLostFocus() {
    // Only the model takes the text here; the card gets it in commitEditor. The name row is also
    // reported at once, before anything is stored.
    copyEditorText();
    if (editRow_ == 0 && s_.nameEdited) {
        s_.nameEdited(cardId(), qt(cutName(editor_->text().toStdString())));
    }
}

bool CardPane::editorKey(const QKeyEvent& key) {
    const int rows = model_.rowCount();
    if (rows == 0) return false;
    const bool control = key.modifiers().testFlag(Qt::ControlModifier);
    switch (key.key()) {
        case Qt::Key_Tab:
            if (control) {
                if (s_.focusNotes) s_.focusNotes();
            } else {
                // Wraps round: with 5 rows, row 4 goes on to (4 + 1) % 5 = 0, and Backtab from row
                // 0 goes to row 4.
                editAt((editRow_ + 1) % rows);
            }
            return true;
        case Qt::Key_Backtab: editAt(editRow_ <= 0 ? rows - 1 : editRow_ - 1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (control) {
                finishEditing();
            } else {
                editAt((editRow_ + 1) % rows);
            }
            return true;
        default: return false;
    }
}

bool CardPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Tab and Enter belong to the editor, not to the program's shortcuts.
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = key->key();
            if (code == Qt::Key_Tab || code == Qt::Key_Backtab || code == Qt::Key_Return || code == Qt::Key_Enter) {
                // An accepted override makes Qt deliver the key as an ordinary KeyPress, which
                // editorKey then handles.
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: return editorKey(*static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut: editorLostFocus(); return false;
        default: return false;
    }
}

// ---- Clicks ----

void CardPane::listPressed(const QMouseEvent& event) {
    if (!holdsCard() || event.button() != Qt::LeftButton) return;
    if (s_.activity) s_.activity();
    if (session_.isViewMode()) {
        viewClicked(event.position().toPoint());
        return;
    }
    const QModelIndex hit = list_->indexAt(event.position().toPoint());
    if (!hit.isValid()) {
        takeEditorText();
    } else if (hit.row() == editRow_ && !editor_->isVisible()) {
        editRow_ = -1;  // the click brings its editor back
        editAt(hit.row());
    } else {
        editAt(hit.row());
    }
}

// Callers make sure that a card is open in view mode, as the value's column depends on the card's
// layout.
QModelIndex CardPane::valueCellAt(const QPoint& at) const {
    const QModelIndex hit = list_->indexAt(at);
    if (!hit.isValid()) return {};
    const auto data = hit.data(CardRowsModel::kRowDataRole).toUInt();
    const int column = valueColumnOf(viewLayoutOf(session_.card()->layout), data);
    return hit.column() == column ? hit : QModelIndex();
}

// Only the value cell of a header or field row counts, so a click on the label of a link starts
// editing.
const CardFieldValue* CardPane::linkAt(const QPoint& at) const {
    if (!holdsCard() || !session_.isViewMode()) return nullptr;
    const QModelIndex value = valueCellAt(at);
    if (!value.isValid()) return nullptr;
    const auto data = value.data(CardRowsModel::kRowDataRole).toUInt();
    const ViewRowKind kind = viewRowKind(value.row(), data);
    const std::size_t index = data & row_data::kFieldIndexBits;
    const auto& fields = session_.card()->fields;
    const bool fieldRow = kind == ViewRowKind::Header || kind == ViewRowKind::Field;
    return fieldRow && index < fields.size() && fields[index].isLink() ? &fields[index] : nullptr;
}

// A click on a link's value opens it; any other click starts editing.
void CardPane::viewClicked(const QPoint& at) {
    if (const CardFieldValue* link = linkAt(at)) {
        if (s_.openLink) s_.openLink(*link);
        return;
    }
    enterEditMode();
}

// The pointing hand shows what a click will open.
void CardPane::showLinkCursor(const QPoint& at) {
    if (linkAt(at)) {
        list_->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        list_->viewport()->unsetCursor();
    }
}

// The first entry copies the value as it is shown, masked or not; a masked value also offers
// its real value, copied without being shown. A hidden field, even an empty one, offers the
// password generator.
void CardPane::viewContextMenu(const QPoint& at, const QPoint& global) {
    if (!holdsCard() || !session_.isViewMode()) return;
    const QModelIndex value = valueCellAt(at);
    if (!value.isValid()) return;
    const QString text = value.data().toString();
    const auto data = value.data(CardRowsModel::kRowDataRole).toUInt();
    const bool hidden = (data & row_data::kHiddenBit) != 0;
    const std::size_t index = data & row_data::kFieldIndexBits;
    const bool isField = hidden && index < session_.card()->fields.size();
    const bool generates = isField && s_.generateSecret;
    if (text.isEmpty() && !generates) return;
    copyMenu_ = std::make_unique<QMenu>(list_);
    if (!text.isEmpty()) {
        const std::string entry = store::fillFormat(s_.strings(kCopyValueText), {text.toStdString()});
        QAction* copy = copyMenu_->addAction(qt(entry));
        const bool secret = hidden && session_.revealed();
        QObject::connect(copy, &QAction::triggered, this, [this, text, secret] {
            if (s_.copyText) s_.copyText(text, secret);
        });
    }
    if (!text.isEmpty() && isField && !session_.revealed()) {
        QAction* unseen = copyMenu_->addAction(qt(s_.strings(kCopyMaskedValueText)));
        QObject::connect(unseen, &QAction::triggered, this, [this, index] {
            if (holdsCard() && index < session_.card()->fields.size()) copyUnseen(session_.card()->fields[index]);
        });
    }
    if (generates) {
        QAction* generate = copyMenu_->addAction(qt(s_.strings(kGenerateText)));
        QObject::connect(generate, &QAction::triggered, this, [this, index] { generateInto(index); });
    }
    copyMenu_->popup(global);
}

void CardPane::generateInto(std::size_t index) {
    if (!holdsCard() || index >= session_.card()->fields.size()) return;
    if (s_.activity) s_.activity();
    std::optional<std::string> secret = s_.generateSecret(qt(fieldLabel(session_.card()->fields[index], s_.strings)));
    if (!secret) return;
    // The wallet may have locked while the dialog was up, taking the card with it.
    if (holdsCard() && session_.isViewMode() && index < session_.card()->fields.size()) {
        std::string& value = session_.card()->fields[index].value;
        store::wipeString(value);
        value = *secret;
        storeCard();
        viewBuilt_ = false;
        showViewRows();
        notify();
    }
    store::wipeString(*secret);
}

void CardPane::takeFocus() {
    if (isEditMode() && editRow_ >= 0) {
        editAt(editRow_);
        return;
    }
    if (!list_->currentIndex().isValid() && model_.rowCount() > 0) list_->setCurrentIndex(model_.index(0, 0));
    list_->setFocus(Qt::TabFocusReason);
}

void CardPane::keyboardContextMenu() {
    const QModelIndex current = list_->currentIndex();
    if (!holdsCard() || !current.isValid()) return;
    const auto data = current.data(CardRowsModel::kRowDataRole).toUInt();
    const int column = std::min(valueColumnOf(viewLayoutOf(session_.card()->layout), data), model_.columnCount() - 1);
    const QPoint at = list_->visualRect(model_.index(current.row(), column)).center();
    viewContextMenu(at, list_->viewport()->mapToGlobal(at));
}

// A screen reader hears every value with its label, a masked value as hidden, and a name for
// the cells that show nothing (the separator, the label column beside the name and the header).
QString CardPane::accessibleCellText(int row, int column) const {
    const CardRow* shown = model_.rowAt(row);
    if (!shown || !holdsCard() || !session_.isViewMode()) return {};
    const ViewRowKind kind = viewRowKind(row, shown->data);
    const bool empty = (column == 0 ? shown->text : shown->second).empty();
    switch (kind) {
        case ViewRowKind::Separator: return qt(s_.strings(kSeparatorName));
        case ViewRowKind::Name: return empty ? qt(s_.strings(kEditNameLabelString)) : QString();
        case ViewRowKind::Label: return {};
        case ViewRowKind::Header:
        case ViewRowKind::Field: break;
    }
    const std::size_t index = shown->data & row_data::kFieldIndexBits;
    const auto& fields = session_.card()->fields;
    if (index >= fields.size()) return {};
    const CardFieldValue& field = fields[index];
    const std::string label = fieldLabel(field, s_.strings);
    if (column != valueColumnOf(viewLayoutOf(session_.card()->layout), shown->data)) {
        return empty ? qt(label) : QString();
    }
    if (!field.hidden) return qt(store::fillFormat(s_.strings(kValueName), {label, field.value}));
    return qt(session_.revealed() ? store::fillFormat(s_.strings(kShownValueName), {label, field.value})
                                  : store::fillFormat(s_.strings(kHiddenValueName), {label}));
}

const CardFieldValue* CardPane::firstHiddenValue() const {
    if (!holdsCard()) return nullptr;
    for (const CardFieldValue& field : session_.card()->fields) {
        if (field.hidden && field.hasValue()) return &field;
    }
    return nullptr;
}

void CardPane::copyHiddenValue() {
    if (const CardFieldValue* field = firstHiddenValue()) copyUnseen(*field);
}

void CardPane::copyUnseen(const CardFieldValue& field) {
    if (s_.activity) s_.activity();
    if (s_.copySecret) s_.copySecret(qt(field.value), qt(fieldLabel(field, s_.strings)));
}

}  // namespace stashfolio::views
