#pragma once
// Controls that draw themselves take the place of the plain stand-ins a layout of the resource
// library puts where they go.

#include <QLayout>
#include <QWidget>

#include <memory>

#include "ui/resource_library.h"

namespace stashfolio::ui {

// The stand-in with that id gives way to a new Button at the same place, with the same size
// limits and under the same id. Null when the page has no such stand-in or no layout.
template <typename Button>
Button* replaceStandIn(QWidget& page, int id) {
    QWidget* standIn = control<QWidget>(&page, id);
    if (!standIn || !page.layout()) return nullptr;
    auto* button = new Button(standIn->parentWidget());
    button->setMinimumSize(standIn->minimumSize());
    button->setMaximumSize(standIn->maximumSize());
    std::unique_ptr<QLayoutItem> replaced(page.layout()->replaceWidget(standIn, button));
    if (!replaced) {
        delete button;
        return nullptr;
    }
    delete standIn;
    button->setObjectName(controlName(id));
    return button;
}

}  // namespace stashfolio::ui
