#pragma once
// MainFrame: the program's one top-level window. It holds the toolbar, the wallet tree, the
// right side (the contents view, or the card pane over the notes editor) with the two
// splitters between them, and the status bar, and keeps them placed by the layout rules
// whenever the window is resized or a splitter is dragged.

#include <QMainWindow>
#include <functional>
#include <map>
#include <utility>

#include "app/layout_rules.h"
#include "app/settings_store.h"

class QListView;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QTimer;
class QTreeView;

namespace stashfolio::app {

class SplitterHandle;
class StatusBar;

struct MainFrameServices {
    SettingsStore& settings;
    // A text of the string table.
    std::function<QString(int id)> text;
    // The shared action of a command (its data is the command id); never null.
    std::function<QAction*(int command)> action;
    // Toolbar image number n (16 by 16 pixels); a null icon when there is none.
    std::function<QIcon(int image)> toolbarImage;
    QIcon programIcon;
};

enum class RightSide { Contents, Card };

class MainFrame : public QMainWindow {
public:
    static constexpr int kStatusIdleText = 23006;
    static constexpr int kTitleText = 100;
    // What a screen reader calls the panes, the status bar's parts and the toolbar's buttons
    // that show only a picture.
    static constexpr int kTreeName = 25520;
    static constexpr int kContentsName = 25521;
    static constexpr int kCardPaneName = 25522;
    static constexpr int kNotesName = 25524;
    static constexpr int kFirstStatusPartName = 25525;
    static constexpr int kHiddenValuesShownName = 25530;
    static constexpr int kMoreButtonsName = 25531;
    static constexpr int kToolbarName = 25534;
    static constexpr int kMenuBarName = 25535;
    static constexpr int kStatusBarName = 25536;

    explicit MainFrame(MainFrameServices services);
    ~MainFrame() override;

    // Places every child from the client size and the splitter positions.
    void layOut();
    // Shows the saved placement: corrected position and size, maximized when it was.
    void restorePlacement();
    void setRightSide(RightSide side);
    RightSide rightSide() const { return rightSide_; }

    QTreeView* tree() const { return tree_; }
    QListView* contents() const { return contents_; }
    QWidget* cardPane() const { return cardPane_; }
    QPlainTextEdit* notes() const { return notes_; }
    QToolBar* toolBar() const { return toolbar_; }
    StatusBar* statusPanel() const { return status_; }
    QWidget* client() const { return client_; }
    // The toolbar button of a command, or null.
    QToolButton* toolButton(int command) const;
    int splitterX() const { return splitterX_; }
    int splitterY() const { return splitterY_; }
    // The window as the placement rule sees it.
    WindowState windowState() const;
    // Hands a placement change still waiting to the settings now (before they are saved at
    // shutdown).
    void flushPlacement();
    // Runs when the window is asked to close (the close button, the window manager, the quit
    // command), while it is still shown: the program stores and saves what it holds there.
    // False keeps the window open (the user chose to stay).
    void setCloseHandler(std::function<bool()> handler) { closing_ = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolbar();
    void nameToolButton(QToolButton& button, const QAction& action);
    void buildPanes();
    void placementChanged();
    void applyPlacement();
    void verticalDropped(int x);
    void horizontalDropped(int y);
    int panesBottom() const;

    MainFrameServices services_;
    QWidget* client_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    StatusBar* status_ = nullptr;
    QTreeView* tree_ = nullptr;
    QListView* contents_ = nullptr;
    QWidget* cardPane_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    SplitterHandle* verticalSplitter_ = nullptr;
    SplitterHandle* horizontalSplitter_ = nullptr;
    std::map<int, QToolButton*> buttons_;
    // Moving or sizing the window sends many events; the placement is stored once they stop.
    QTimer* placementTimer_ = nullptr;
    int splitterX_ = 0;
    int splitterY_ = 0;
    bool layoutReady_ = false;
    RightSide rightSide_ = RightSide::Contents;
    std::function<bool()> closing_;
};

}  // namespace stashfolio::app
