#include "ui/resource_library.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QUiLoader>

#include <string>
#include <vector>

#include "platform/resource_strings.h"

namespace stashfolio::ui {
namespace {

constexpr char kTextIdProperty[] = "textId";
// What a screen reader says for a control whose text does not say it (a picture, a frame).
constexpr char kAccessibleNameIdProperty[] = "accessibleNameId";
constexpr char kAccessibleDescriptionIdProperty[] = "accessibleDescriptionId";

QStringList defaultCandidates() {
    QStringList candidates;
    // applicationDirPath() needs the application object, so that must exist before load() is
    // called.
    const auto folder = QCoreApplication::applicationDirPath().toStdString();
    for (const std::string& candidate : platform::resourceLibraryCandidates(folder)) {
        candidates << QString::fromStdString(candidate);
    }
    return candidates;
}

// A text id on a widget: a window's title, otherwise the widget's own text.
void setTextOf(QWidget& widget, const QString& text) {
    // Tested first, so that a top-level widget gets a title whatever its class; a widget that
    // matches no branch is left as it is.
    if (widget.isWindow()) {
        widget.setWindowTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        edit->setText(text);
    }
}

// The label "label<id>" names the control "c<id>" beside it and presses it by its mnemonic.
void labelTheControl(QWidget& dialog, QLabel& label) {
    static const QString prefix = QStringLiteral("label");
    if (label.buddy() || !label.objectName().startsWith(prefix)) return;
    bool isNumber = false;
    const int id = label.objectName().mid(prefix.size()).toInt(&isNumber);
    if (!isNumber) return;
    if (auto* control = dialog.findChild<QWidget*>(controlName(id))) label.setBuddy(control);
}

}  // namespace

std::unique_ptr<ResourceLibrary> ResourceLibrary::load() {
    return loadFrom(defaultCandidates());
}

std::unique_ptr<ResourceLibrary> ResourceLibrary::loadFrom(const QStringList& candidates) {
    std::vector<std::string> names;
    for (const QString& candidate : candidates) names.push_back(candidate.toStdString());
    auto strings = platform::ResourceStrings::loadFrom(names);
    if (!strings) return nullptr;
    return std::unique_ptr<ResourceLibrary>(new ResourceLibrary(std::move(strings)));
}

ResourceLibrary::ResourceLibrary(std::unique_ptr<platform::ResourceStrings> strings) : strings_(std::move(strings)) {}

// QLibrary's destructor leaves the library loaded, as it must stay.
ResourceLibrary::~ResourceLibrary() = default;

QString ResourceLibrary::fileName() const {
    return QString::fromStdString(strings_->source());
}

QString ResourceLibrary::string(std::uint32_t id) const {
    return QString::fromStdString(strings_->text(id));
}

std::unique_ptr<QWidget> ResourceLibrary::loadDialog(int id, QWidget* parent) const {
    QFile layout(QStringLiteral(":/dialogs/%1.ui").arg(id));
    if (!layout.open(QIODevice::ReadOnly)) return nullptr;
    QUiLoader loader;
    // Texts come from the string table, not from translations of the layout.
    loader.setTranslationEnabled(false);
    // With a parent, both the parent and the returned pointer would delete the dialog, so the
    // pointer must be released or destroyed before the parent goes.
    std::unique_ptr<QWidget> dialog(loader.load(&layout, parent));
    if (dialog) applyTextIds(*dialog);
    return dialog;
}

void ResourceLibrary::applyTextIds(QWidget& dialog) const {
    QList<QWidget*> widgets = dialog.findChildren<QWidget*>();
    widgets.prepend(&dialog);
    for (QWidget* widget : widgets) {
        bool isNumber = false;
        const uint id = widget->property(kTextIdProperty).toUInt(&isNumber);
        if (isNumber) setTextOf(*widget, windowText(id));
        const uint name = widget->property(kAccessibleNameIdProperty).toUInt(&isNumber);
        if (isNumber) widget->setAccessibleName(string(name));
        const uint description = widget->property(kAccessibleDescriptionIdProperty).toUInt(&isNumber);
        if (isNumber) widget->setAccessibleDescription(string(description));
        if (auto* label = qobject_cast<QLabel*>(widget)) labelTheControl(dialog, *label);
    }
}

QString controlName(int id) {
    return QStringLiteral("c%1").arg(id);
}

QString missingResourceLibraryText() {
    return QString::fromStdString(platform::missingResourceLibraryText());
}

QString missingResourceLibraryCaption() {
    return QString::fromStdString(platform::missingResourceLibraryCaption());
}

}  // namespace stashfolio::ui
