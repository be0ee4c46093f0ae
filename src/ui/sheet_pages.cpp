#include "ui/sheet_pages.h"

#include <QKeySequence>
#include <QShortcut>

namespace stashfolio::ui {
namespace {

// The next page that can be shown, step pages on (-1: back), round past either end; the page
// shown when there is none other.
int steppedPage(const QTabWidget& pages, int step) {
    const int count = pages.count();
    for (int moved = 1; moved < count; ++moved) {
        const int page = ((pages.currentIndex() + moved * step) % count + count) % count;
        if (pages.isTabEnabled(page)) return page;
    }
    return pages.currentIndex();
}

void addPageKey(QTabWidget& pages, QWidget& sheet, const QKeySequence& keys, int step) {
    auto* shortcut = new QShortcut(keys, &sheet);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &pages,
                     [&pages, step] { pages.setCurrentIndex(steppedPage(pages, step)); });
}

}  // namespace

QTabWidget* makeSheetPages(QWidget& sheet) {
    auto* pages = new QTabWidget(&sheet);
    // A screen reader calls the pages by the sheet's title.
    pages->setAccessibleName(sheet.windowTitle());
    QObject::connect(&sheet, &QWidget::windowTitleChanged, pages, &QWidget::setAccessibleName);
    addPageKey(*pages, sheet, QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    addPageKey(*pages, sheet, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    addPageKey(*pages, sheet, QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    addPageKey(*pages, sheet, QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    return pages;
}

}  // namespace stashfolio::ui
