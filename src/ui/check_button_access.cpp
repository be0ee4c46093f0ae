#include "ui/check_button_access.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace stashfolio::ui {
namespace {

constexpr char kMarker[] = "stashfolioClickOnToggle";

class ClickingCheckButton final : public QAccessibleWidget {
public:
    explicit ClickingCheckButton(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        QString said = QAccessibleWidget::text(kind);
        if (said.isEmpty() && kind == QAccessible::Name) said = button()->toolTip();
        return said;
    }
    QStringList actionNames() const override {
        return button()->isEnabled() ? QStringList{toggleAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() && button()->isEnabled()) button()->click();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button || !button->property(kMarker).toBool()) return nullptr;
    return new ClickingCheckButton(button);
}

}  // namespace

void clickOnAccessibleToggle(QAbstractButton& button) {
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    (void)installed;
    button.setProperty(kMarker, true);
    // An interface made before the mark was set would stay in the toolkit's cache.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&button)) {
        if (!dynamic_cast<ClickingCheckButton*>(made)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace stashfolio::ui
