#pragma once
// Controls that draw themselves take the place of the plain stand-ins a layout of the resource
// library puts where they go.

#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <memory>

#include "ui/resource_library.h"

namespace stashfolio::ui {

// The stand-in with that id gives way to a new Button at the same place, with the same size
// limits, under the same id and with the same screen-reader name; the label "label<id>" beside
// it names it and gives it its mnemonic. Null when the page has no such stand-in or no layout.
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
    button->setAccessibleName(standIn->accessibleName());
    button->setAccessibleDescription(standIn->accessibleDescription());
    delete standIn;
    button->setObjectName(controlName(id));
    if (auto* label = page.findChild<QLabel*>(QStringLiteral("label%1").arg(id))) label->setBuddy(button);
    return button;
}

}  // namespace stashfolio::ui
