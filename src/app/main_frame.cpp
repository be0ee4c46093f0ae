#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindowStateChangeEvent>

#include "app/drop_down_arrow.h"
#include "app/splitter_handle.h"
#include "app/status_bar.h"
#include "app/toolbar_table.h"
#include "ui/check_button_access.h"
#include "ui/commands/command_ids.h"

namespace stashfolio::app {
namespace {

// Every control with an id carries it as its object name, so that code and tests find it.
template <typename W>
W* withId(W* widget, int id) {
    // Id 2001 becomes the object name "c2001".
    widget->setObjectName(QStringLiteral("c%1").arg(id));
    return widget;
}

void place(QWidget* widget, const Rect& r) { widget->setGeometry(r.x, r.y, r.width, r.height); }

// Each further change starts the wait again, so the placement is handed over 400 ms after the last
// one.
constexpr int kPlacementDelayMs = 400;

}  // namespace

MainFrame::MainFrame(MainFrameServices services) : services_(std::move(services)) {
    setObjectName(QStringLiteral("StashfolioPro.Core"));
    setWindowTitle(services_.text(kTitleText));
    setWindowIcon(services_.programIcon);
    setMinimumSize(layout::kMinWindowWidth, layout::kMinWindowHeight);

    placementTimer_ = new QTimer(this);
    placementTimer_->setSingleShot(true);
    placementTimer_->setInterval(kPlacementDelayMs);
    connect(placementTimer_, &QTimer::timeout, this, &MainFrame::applyPlacement);

    client_ = new QWidget(this);
    // The panes are laid out from the client's size, so the client's own resize events are
    // watched. The filter is in place before the children exist; layoutReady_ holds layOut back
    // until then.
    client_->installEventFilter(this);
    setCentralWidget(client_);
    buildToolbar();
    buildPanes();

    const WindowLayout& saved = services_.settings.layout();
    // With a saved width of 800 and a saved vertical splitter of 0, the splitter starts at 550. In
    // an 800 pixel wide client that leaves 249 for the right side, which the layout accepts.
    const SplitterPositions start = initialSplitterPositions(
        {saved.x, saved.y, saved.width, saved.height}, saved.verticalSplitterX,
        saved.horizontalSplitterY);
    splitterX_ = start.verticalX;
    splitterY_ = start.horizontalY;
    layoutReady_ = true;
    setRightSide(RightSide::Contents);
}

MainFrame::~MainFrame() = default;

void MainFrame::buildToolbar() {
    toolbar_ = withId(new QToolBar(client_), 2001);
    toolbar_->setIconSize({kToolbarImageSize, kToolbarImageSize});
    toolbar_->setMovable(false);
    toolbar_->setAccessibleName(services_.text(kToolbarName));
    for (const ToolbarEntry& entry : kToolbarEntries) {
        if (entry.style == ToolbarEntry::Style::Separator) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* action = services_.action(entry.command);
        if (action->icon().isNull()) action->setIcon(services_.toolbarImage(entry.image));
        action->setCheckable(entry.style == ToolbarEntry::Style::Check || action->isCheckable());
        toolbar_->addAction(action);
        auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(action));
        if (button && entry.style == ToolbarEntry::Style::DropDown) DropDownArrow::attach(*button);
        buttons_[entry.command] = button;
        if (button) nameToolButton(*button, *action);
        if (button && entry.style == ToolbarEntry::Style::Check) ui::clickOnAccessibleToggle(*button);
    }
    if (auto* more = toolbar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(services_.text(kMoreButtonsName));
    }
}

// A button that shows only its picture is named by its tooltip; the hidden-values button says
// whether the values are shown.
void MainFrame::nameToolButton(QToolButton& button, const QAction& action) {
    if (!action.text().isEmpty()) return;
    const auto name = [this, &button, &action] {
        const bool shown = action.data().toInt() == ui::commands::kShowHiddenButton && action.isChecked();
        button.setAccessibleName(shown ? services_.text(kHiddenValuesShownName) : action.toolTip());
    };
    name();
    connect(&action, &QAction::changed, &button, name);
    connect(&action, &QAction::toggled, &button, name);
}

void MainFrame::buildPanes() {
    status_ = withId(new StatusBar(client_), 2006);
    status_->setPartText(0, services_.text(kStatusIdleText));
    status_->setAccessibleName(services_.text(kStatusBarName));

    tree_ = withId(new QTreeView(client_), 2003);
    tree_->setWindowTitle(QStringLiteral("StashfolioPro.FileView"));
    tree_->setAccessibleName(services_.text(kTreeName));
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Every row and icon has the same size: the views need not measure a large wallet's items.
    tree_->setUniformRowHeights(true);

    contents_ = withId(new QListView(client_), 2002);
    contents_->setWindowTitle(QStringLiteral("StashfolioPro.CategoryView"));
    contents_->setAccessibleName(services_.text(kContentsName));
    contents_->setViewMode(QListView::IconMode);
    contents_->setResizeMode(QListView::Adjust);
    contents_->setMovement(QListView::Static);
    contents_->setSelectionMode(QAbstractItemView::SingleSelection);
    contents_->setUniformItemSizes(true);
    // A double click opens an icon; a rename starts by key, menu or a slow second click.
    contents_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

    cardPane_ = withId(new QWidget(client_), 525);
    cardPane_->setAutoFillBackground(true);
    cardPane_->setFocusPolicy(Qt::StrongFocus);
    cardPane_->setAccessibleName(services_.text(kCardPaneName));
    notes_ = withId(new QPlainTextEdit(client_), 2005);
    notes_->setAccessibleName(services_.text(kNotesName));
    for (int part = 0; part < StatusBar::kParts; ++part) {
        status_->setPartName(part, services_.text(kFirstStatusPartName + part));
    }

    verticalSplitter_ = new SplitterHandle(
        SplitterHandle::Orientation::Vertical, client_,
        [this](int x) { return dragSplitterX(x, client_->width()); },
        [this](int x) { verticalDropped(x); });
    horizontalSplitter_ = new SplitterHandle(
        SplitterHandle::Orientation::Horizontal, client_,
        [this](int y) { return dragSplitterY(y, panesBottom()); },
        [this](int y) { horizontalDropped(y); });
}

// Uses the status bar's size hint, as layOut does, so that dragging and layout agree on the
// bottom. A client 600 high with a bar of 22 gives 578, and a drag then stops at 575.
int MainFrame::panesBottom() const { return client_->height() - status_->sizeHint().height(); }

void MainFrame::layOut() {
    if (!layoutReady_) return;
    PaneLayoutInput input;
    input.client = {client_->width(), client_->height()};
    input.toolbarHeight = toolbar_->sizeHint().height();
    input.statusBarHeight = status_->sizeHint().height();
    input.splitterX = splitterX_;
    input.splitterY = splitterY_;
    const PaneLayout panes = layOutPanes(input);

    place(toolbar_, panes.toolbar);
    place(status_, panes.statusBar);
    status_->placeParts({panes.statusParts.widths[0], panes.statusParts.widths[1],
                         panes.statusParts.widths[2]});
    place(tree_, panes.tree);
    place(verticalSplitter_, panes.verticalSplitter);
    place(contents_, panes.contents);
    place(horizontalSplitter_, panes.horizontalSplitter);
    place(cardPane_, panes.cardPane);
    place(notes_, panes.notes);
    // Keeping the settled values means a splitter pushed aside does not spring back. At 500 in a
    // client shrunk to 700 it moves to 459, and it stays at 459 when the client grows to 1000.
    splitterX_ = panes.verticalSplitter.x;
    splitterY_ = panes.horizontalSplitter.y;
}

void MainFrame::setRightSide(RightSide side) {
    rightSide_ = side;
    const bool card = side == RightSide::Card;
    // These two commands start disabled on either side; 40007 is enabled for the card side alone.
    for (int command : {40004, 40005}) services_.action(command)->setEnabled(false);
    // The notes are emptied at every call, even for the side already showing, so their text must
    // be taken before the call and set after it. No layout is needed, since layOut places the
    // hidden panes too.
    services_.action(40007)->setEnabled(card);
    // The contents view's owner empties and fills it for each listing.
    notes_->clear();
    contents_->setVisible(!card);
    horizontalSplitter_->setVisible(card);
    cardPane_->setVisible(card);
    notes_->setVisible(card);
}

QToolButton* MainFrame::toolButton(int command) const {
    const auto it = buttons_.find(command);
    return it == buttons_.end() ? nullptr : it->second;
}

// What restorePlacement gives back: move() places the frame's corner and resize() sets the size
// inside the frame. The frame's own size is known only once a window manager has framed the
// window, so it is left out on both sides.
WindowState MainFrame::windowState() const {
    // A corner at (100, 50) with an inner size of 800 by 600 gives right 900 and bottom 650.
    const QPoint corner = pos();
    WindowState state;
    state.left = corner.x();
    state.top = corner.y();
    state.right = corner.x() + width();
    state.bottom = corner.y() + height();
    state.maximized = isMaximized();
    state.verticalSplitterX = splitterX_;
    state.horizontalSplitterY = splitterY_;
    return state;
}

void MainFrame::restorePlacement() {
    const WindowLayout& saved = services_.settings.layout();
    // Stands in when Qt reports no primary screen. On a screen 1024 wide, a saved left edge of
    // 1500 comes back to 784.
    QSize screen(1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->availableSize();
    const Rect corrected =
        correctWindowPlacement({saved.x, saved.y, saved.width, saved.height}, {screen.width(), screen.height()});
    // Position and size are set before the window is shown, also when it opens maximized, so that
    // it has a normal rectangle to return to. While it is hidden, placementChanged ignores these
    // changes.
    move(corrected.x, corrected.y);
    resize(corrected.width, corrected.height);
    if (saved.maximized == 1) {
        showMaximized();
    } else {
        show();
    }
}

void MainFrame::placementChanged() {
    // A minimized or hidden window has no placement worth storing. For a visible one, start()
    // restarts a timer already running.
    if (isMinimized() || !isVisible()) return;
    placementTimer_->start();
}

void MainFrame::applyPlacement() {
    // Tested again because the window may have been minimized or hidden during the wait; the
    // waiting change is then dropped.
    if (isMinimized() || !isVisible()) return;
    services_.settings.windowPlacementChanged(windowState());
}

void MainFrame::flushPlacement() {
    // An inactive timer means nothing is waiting. Call this while the window is still visible and
    // not minimized, or applyPlacement drops the change; the timer is stopped first so that the
    // change is not handed over twice.
    if (!placementTimer_->isActive()) return;
    placementTimer_->stop();
    applyPlacement();
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        // The client already has its new size when this event arrives, so layOut reads the right
        // numbers. A minimized window is skipped, or its size could push the splitters and those
        // positions would be kept.
        if (!isMinimized()) {
            layOut();
            placementChanged();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    if (closing_ && !closing_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placementChanged();
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Maximizing counts as a change in itself, so the flag is stored even if no move follows.
    if (event->type() == QEvent::WindowStateChange && isMaximized()) placementChanged();
}

void MainFrame::verticalDropped(int x) {
    // The layout may still shift the dropped position. In a client 1000 wide a drag reaches at
    // most 760, which leaves 239 for the right side, so the layout settles it at 759.
    splitterX_ = x;
    layOut();
    placementChanged();
}

void MainFrame::horizontalDropped(int y) {
    splitterY_ = y;
    layOut();
    placementChanged();
}

}  // namespace stashfolio::app
