#include "views/category_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <string_view>
#include <utility>

#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "forms/card_forms.h"
#include "media/image_list.h"
#include "options/dialog_support.h"
#include "options/font_set.h"
#include "options/icon_chooser.h"
#include "options/predefined_category_chooser.h"
#include "store/text.h"
#include "views/framed_icon_button.h"

namespace stashfolio::views {
namespace {

// Blue is the high byte and red the low one in this layout, so 0x0000FF is red here.
constexpr std::uint32_t kProtectedTextBgr = 0x0000FF;  // red

// A name cut to the category limit, never inside a surrogate pair.
QString categoryName(const QString& text) {
    // This view borrows the buffer of text; the QString built at the end copies the units, so the
    // result does not depend on the argument's lifetime.
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    std::size_t(text.size()));
    const std::u16string_view kept = store::cutUtf16(units, CategoryDialog::kMaxNameLength);
    return QString(reinterpret_cast<const QChar*>(kept.data()), qsizetype(kept.size()));
}

// The layout's stand-in for the icon button gives way to the button that draws itself, at
// the same place and under the same id. Null when the layout has no stand-in.
FramedIconButton* replaceIconButton(QDialog& dialog) {
    QWidget* standIn = ui::control<QWidget>(&dialog, CategoryDialog::kIconButton);
    if (!standIn || !dialog.layout()) return nullptr;
    auto* button = new FramedIconButton(standIn->parentWidget());
    std::unique_ptr<QLayoutItem> replaced(dialog.layout()->replaceWidget(standIn, button));
    if (!replaced) {
        delete button;
        return nullptr;
    }
    button->setAccessibleName(standIn->accessibleName());
    delete standIn;
    button->setObjectName(ui::controlName(CategoryDialog::kIconButton));
    return button;
}

// Sets both text roles, because styles differ in which one they use for a check box label.
void paintTextRed(QCheckBox& box) {
    QPalette palette = box.palette();
    const QColor red = options::colorFromBgr(kProtectedTextBgr);
    palette.setColor(QPalette::WindowText, red);
    palette.setColor(QPalette::ButtonText, red);
    box.setPalette(palette);
}

}  // namespace

std::unique_ptr<CategoryDialog> CategoryDialog::create(const CategoryDialogServices& services,
                                                       QWidget* owner,
                                                       const CategoryValues& values,
                                                       CategoryDialogMode mode) {
    std::unique_ptr<QDialog> dialog = options::loadDialogWindow(services.library, kDialogId, owner);
    if (!dialog) return nullptr;
    QDialog* d = dialog.get();
    const Controls controls{ui::control<QLineEdit>(d, kNameEdit), replaceIconButton(*d),
                            ui::control<QCheckBox>(d, kProtectedCheckBox),
                            ui::control<QComboBox>(d, kFormList),
                            ui::control<QPushButton>(d, kReadyMadeButton)};
    auto* ok = ui::control<QPushButton>(d, options::kOkButton);
    auto* cancel = ui::control<QPushButton>(d, options::kCancelButton);
    if (!controls.name || !controls.icon || !controls.isProtected || !controls.forms ||
        !controls.readyMade || !ok || !cancel) {
        return nullptr;
    }
    std::unique_ptr<CategoryDialog> result(
        new CategoryDialog(services, std::move(dialog), controls, values, mode));
    QObject::connect(ok, &QPushButton::clicked, d, [r = result.get()] { r->okPressed(); });
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return result;
}

CategoryDialog::CategoryDialog(const CategoryDialogServices& services,
                               std::unique_ptr<QDialog> dialog, Controls controls,
                               const CategoryValues& values, CategoryDialogMode mode)
    : s_(services),
      dialog_(std::move(dialog)),
      c_(controls),
      start_(values),
      mode_(mode),
      icon_(values.icon),
      form_(values.defaultForm) {
    const bool isNew = mode_ == CategoryDialogMode::New;
    dialog_->setWindowTitle(s_.library.windowText(isNew ? kNewTitle : kPropertiesTitle));
    c_.readyMade->setText(
        s_.library.windowText(isNew ? kNewReadyMadeText : kPropertiesReadyMadeText));
    c_.icon->setToolTip(s_.library.windowText(kIconButtonTip));
    c_.icon->setAccessibleName(c_.icon->toolTip());
    c_.name->setMaxLength(kMaxNameLength);
    paintTextRed(*c_.isProtected);
    // The button that replaced the layout's stand-in keeps the stand-in's place in the
    // order of the Tab key.
    QWidget::setTabOrder(c_.isProtected, c_.icon);
    QWidget::setTabOrder(c_.icon, c_.readyMade);
    fillFormList();
    putValues();
    connectControls();
}

CategoryDialog::~CategoryDialog() = default;

void CategoryDialog::connectControls() {
    QDialog* d = dialog_.get();
    auto* chooseIconAction = new QAction(d);
    chooseIconAction->setObjectName(ui::controlName(kChooseIconCommand));
    d->addAction(chooseIconAction);
    QObject::connect(chooseIconAction, &QAction::triggered, d, [this] { chooseIcon(); });
    QObject::connect(c_.icon, &QAbstractButton::clicked, chooseIconAction, &QAction::trigger);
    QObject::connect(c_.readyMade, &QPushButton::clicked, d, [this] { chooseReadyMade(); });
    // clicked, not toggled: only the user's click asks for the password, never the check
    // box being set back.
    QObject::connect(c_.isProtected, &QCheckBox::clicked, d, [this] { protectedClicked(); });
    QObject::connect(d, &QDialog::finished, d, [this] { ended_ = true; });
}

void CategoryDialog::fillFormList() {
    for (std::size_t index = 0; index < forms::builtInFormCount(); ++index) {
        const forms::CardForm* form = forms::builtInFormAt(index);
        c_.forms->addItem(s_.library.windowText(form->nameString), QVariant::fromValue(form->id));
    }
}

void CategoryDialog::putValues() {
    c_.name->setText(categoryName(QString::fromUtf8(start_.name)));
    showIcon(start_.icon);
    c_.isProtected->setChecked(start_.isProtected);
    // findData() gives -1 for a form that is not listed, and the first entry is selected instead.
    // OK then returns that entry's id, not the starting form.
    const int listed = c_.forms->findData(QVariant::fromValue(start_.defaultForm));
    c_.forms->setCurrentIndex(listed >= 0 ? listed : 0);
    c_.name->setFocus();
}

void CategoryDialog::showIcon(std::uint32_t icon) {
    icon_ = icon;
    c_.icon->setImage(s_.largeIcons.image(int(icon)));
}

// A form the list does not have leaves it without a selection, so that it shows no form
// other than the one OK will take.
void CategoryDialog::takeForm(std::uint32_t form) {
    form_ = form;
    c_.forms->setCurrentIndex(c_.forms->findData(QVariant::fromValue(form)));
}

// A selection in the list wins over form_. For example, takeForm(900) with 900 unlisted clears the
// selection, so OK returns 900 until the user picks an entry, whose id then counts.
std::uint32_t CategoryDialog::selectedForm() const {
    if (c_.forms->currentIndex() < 0) return form_;
    bool ok = false;
    const uint form = c_.forms->currentData().toUInt(&ok);
    return ok ? form : form_;
}

// Call it once after each nested run: besides reading ended_ it runs the open hook, so a second
// call would register the dialog twice.
bool CategoryDialog::survivedNestedDialog() {
    if (ended_) return false;
    if (onOpen_) onOpen_(*dialog_);
    return true;
}

void CategoryDialog::chooseIcon() {
    auto chooser =
        options::IconChooser::create(s_.library, s_.fonts, s_.smallIcons, dialog_.get(), icon_);
    if (!chooser) return;
    const std::optional<std::uint32_t> icon = chooser->exec(onOpen_);
    if (!survivedNestedDialog()) return;
    if (icon) showIcon(*icon);
}

void CategoryDialog::chooseReadyMade() {
    auto chooser = options::PredefinedCategoryChooser::create(
        s_.library, s_.fonts, s_.smallIcons, dialog_.get(), mode_ == CategoryDialogMode::New);
    if (!chooser) return;
    const std::optional<options::PredefinedCategoryChoice> choice = chooser->exec(onOpen_);
    // The survival check comes first so that the hook runs even when the user cancelled the
    // chooser.
    if (!survivedNestedDialog() || !choice) return;
    c_.name->setText(choice->name);
    showIcon(choice->icon);
    // The chooser's check box says whether the form is taken too; it starts checked for a
    // new category only. An entry without a form (0) leaves the form as it is.
    if (choice->useDefaultForm && choice->defaultForm != 0) takeForm(choice->defaultForm);
}

// The box has already changed when this runs. With the wallet unlocked the change stands; with a
// refused password the box returns to the value the dialog opened with.
void CategoryDialog::protectedClicked() {
    if (!s_.walletLocked || !s_.walletLocked()) return;
    const bool given = s_.confirmPassword && s_.confirmPassword();
    if (!survivedNestedDialog()) return;
    if (!given) c_.isProtected->setChecked(start_.isProtected);
}

void CategoryDialog::okPressed() {
    const QString name = categoryName(c_.name->text());
    if (!name.isEmpty()) {
        accepted_ = CategoryValues{name.toStdString(), icon_, c_.isProtected->isChecked(),
                                   selectedForm()};
        dialog_->accept();
    } else if (mode_ == CategoryDialogMode::New) {
        dialog_->reject();
    } else {
        s_.messages.show(dialog_.get(), kEmptyNameMessage, kEmptyNameCaption,
                         {ui::MessageButtons::Ok, ui::MessageIcon::Information});
    }
}

std::optional<CategoryValues> CategoryDialog::exec(const ui::DialogOpenHook& onOpen) {
    onOpen_ = onOpen;
    accepted_.reset();
    ended_ = false;
    const int code = ui::execModal(*dialog_, onOpen);
    onOpen_ = {};
    if (code != QDialog::Accepted) return std::nullopt;
    return accepted_;
}

}  // namespace stashfolio::views
