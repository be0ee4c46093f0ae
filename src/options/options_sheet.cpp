#include "options/options_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "forms/forms_folder.h"
#include "media/artwork.h"
#include "options/font_set.h"
#include "ui/message_layer.h"
#include "ui/painted_button.h"
#include "ui/resource_library.h"
#include "ui/stand_in.h"
#include "ui/sheet_pages.h"

namespace stashfolio::options {
namespace {

namespace sec = store::security;
namespace view = store::cardview;

// The notes zoom entries, in the order of the stored index.
constexpr const char* kZoomNames[] = {" 75%", " 100%", " 150%", " 200%", " 300%"};
constexpr int kZoomCount = 5;
constexpr int kLayoutCount = 4;
constexpr int kDefaultZoom = 1;
constexpr int kMinutesLength = 3;
constexpr int kAttemptsLength = 2;
// How much of an edit is read as a number.
constexpr int kReadLength = 9;
constexpr std::uint32_t kLayoutMask = 0xFFFF;
// The colours of the buttons of page 2, in the order of Pages::colours.
constexpr std::size_t kColourIndexes[] = {view::kTextColour, view::kNotesTextColour, view::kBackColour,
                                          view::kNotesBackColour};
constexpr ui::MessageStyle kErrorBox{ui::MessageButtons::Ok, ui::MessageIcon::Error};

// A decimal number as the user may have typed it: leading blanks skipped, one optional sign,
// then the digits up to the first other character; text without digits reads as 0.
long long readNumber(const QString& typed) {
    const QString text = typed.left(kReadLength);
    int at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    long long value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) value = value * 10 + (text[at].unicode() - u'0');
    return negative ? -value : value;
}

// The "*.ccd" files of the folder by name; a name's letter case does not matter.
QStringList formsFiles(const std::string& folder) {
    if (folder.empty()) return {};
    const QDir dir(QString::fromStdString(folder));
    return dir.entryList({QStringLiteral("*.ccd")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

struct OptionsSheet::Pages {
    std::unique_ptr<QWidget> security, cardView, customForms;
    QCheckBox* autoLock = nullptr;
    QLineEdit* autoLockMinutes = nullptr;
    QRadioButton* lockOnly = nullptr;
    QRadioButton* lockAndClose = nullptr;
    QCheckBox* lockout = nullptr;
    QLineEdit* attempts = nullptr;
    QLineEdit* lockoutMinutes = nullptr;
    QCheckBox* askAtOpen = nullptr;

    QComboBox* zoom = nullptr;
    QComboBox* layout = nullptr;
    std::array<ui::PaintedButton*, 4> colours{};  // text, notes text, background, notes background

    QCheckBox* useCustomForms = nullptr;
    QComboBox* formsFiles = nullptr;
    QPushButton* newFormsFile = nullptr;

    bool complete() const {
        for (const auto* b : colours) {
            if (!b) return false;
        }
        return autoLock && autoLockMinutes && lockOnly && lockAndClose && lockout && attempts && lockoutMinutes &&
               askAtOpen && zoom && layout && useCustomForms && formsFiles && newFormsFile;
    }
};

std::unique_ptr<OptionsSheet> OptionsSheet::create(const OptionsSheetServices& services, QWidget* owner,
                                                   OptionsBlocks blocks) {
    auto p = std::make_unique<Pages>();
    p->security = services.library.loadDialog(kSecurityPage, nullptr);
    p->cardView = services.library.loadDialog(kCardViewPage, nullptr);
    p->customForms = services.library.loadDialog(kCustomFormsPage, nullptr);
    if (!p->security || !p->cardView || !p->customForms) return nullptr;
    QWidget* one = p->security.get();
    QWidget* two = p->cardView.get();
    QWidget* three = p->customForms.get();
    p->autoLock = ui::control<QCheckBox>(one, kAutoLock);
    p->autoLockMinutes = ui::control<QLineEdit>(one, kAutoLockMinutes);
    p->lockOnly = ui::control<QRadioButton>(one, kLockOnly);
    p->lockAndClose = ui::control<QRadioButton>(one, kLockAndClose);
    p->lockout = ui::control<QCheckBox>(one, kLockout);
    p->attempts = ui::control<QLineEdit>(one, kAttemptsAllowed);
    p->lockoutMinutes = ui::control<QLineEdit>(one, kLockoutMinutes);
    p->askAtOpen = ui::control<QCheckBox>(one, kAskAtOpen);

    p->zoom = ui::control<QComboBox>(two, kZoomList);
    p->layout = ui::control<QComboBox>(two, kLayoutList);
    const int colourIds[] = {kTextColourButton, kNotesTextColourButton, kBackColourButton, kNotesBackColourButton};
    for (std::size_t i = 0; i < p->colours.size(); ++i) {
        p->colours[i] = ui::replaceStandIn<ui::PaintedButton>(*two, colourIds[i]);
    }

    p->useCustomForms = ui::control<QCheckBox>(three, kUseCustomForms);
    p->formsFiles = ui::control<QComboBox>(three, kFormsFileList);
    p->newFormsFile = ui::control<QPushButton>(three, kNewFormsFile);
    if (!p->complete()) return nullptr;

    auto dialog = std::make_unique<QDialog>(owner);
    QTabWidget* tabs = ui::makeSheetPages(*dialog);
    auto* column = new QVBoxLayout(dialog.get());
    column->addWidget(tabs);
    return std::unique_ptr<OptionsSheet>(new OptionsSheet(services, std::move(dialog), tabs, std::move(p), blocks));
}

OptionsSheet::OptionsSheet(const OptionsSheetServices& services, std::unique_ptr<QDialog> dialog, QTabWidget* tabs,
                           std::unique_ptr<Pages> pages, OptionsBlocks blocks)
    : s_(services), dialog_(std::move(dialog)), tabs_(tabs), p_(std::move(pages)), blocks_(blocks) {
    dialog_->setWindowTitle(s_.library.windowText(kTitle));
    for (QWidget* page : {p_->security.get(), p_->cardView.get(), p_->customForms.get()}) {
        tabs_->addTab(page, page->windowTitle());
    }
    // The tab widget owns the pages now.
    (void)p_->security.release();
    (void)p_->cardView.release();
    (void)p_->customForms.release();

    // OK and Cancel, no Apply: every change reaches the wallet when the sheet closes.
    auto* buttons = new QDialogButtonBox(dialog_.get());
    QPushButton* ok = buttons->addButton(s_.library.windowText(kOkText), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(s_.library.windowText(kCancelText), QDialogButtonBox::RejectRole);
    ok->setObjectName(ui::controlName(1));
    cancel->setObjectName(ui::controlName(2));
    ok->setDefault(true);
    QObject::connect(ok, &QAbstractButton::clicked, dialog_.get(), [this] { okPressed(); });
    QObject::connect(cancel, &QAbstractButton::clicked, dialog_.get(), [this] {
        activity();
        dialog_->reject();
    });
    dialog_->layout()->addWidget(buttons);

    putSecurity();
    putCardView();
    putCustomForms();
    connectSecurity();
    connectCardView();
    connectCustomForms();
    tabs_->setCurrentIndex(0);
    QObject::connect(tabs_, &QTabWidget::currentChanged, dialog_.get(), [this](int page) { pageChanged(page); });
}

OptionsSheet::~OptionsSheet() = default;

void OptionsSheet::activity() const {
    if (s_.activity) s_.activity();
}

// ---- Page 1, security ----

void OptionsSheet::putSecurity() {
    const store::SecuritySettings& s = blocks_.security;
    // The edits take digits only, so neither a sign nor a letter can be typed into them.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), dialog_.get());
    const std::pair<QLineEdit*, int> edits[] = {
        {p_->autoLockMinutes, kMinutesLength}, {p_->lockoutMinutes, kMinutesLength}, {p_->attempts, kAttemptsLength}};
    for (const auto& [edit, length] : edits) {
        edit->setMaxLength(length);
        edit->setValidator(digits);
    }
    p_->autoLock->setChecked(s[sec::kAutoLockOn] != 0);
    enableAutoLock(s[sec::kAutoLockOn] != 0);
    (s[sec::kCloseOnAutoLock] == 0 ? p_->lockOnly : p_->lockAndClose)->setChecked(true);
    p_->autoLockMinutes->setText(QString::number(s[sec::kAutoLockMinutes]));
    p_->lockoutMinutes->setText(QString::number(s[sec::kLockoutMinutes]));
    p_->attempts->setText(QString::number(s[sec::kAttemptsAllowed]));
    p_->lockout->setChecked(s[sec::kLockoutOn] != 0);
    enableLockout(s[sec::kLockoutOn] != 0);
    p_->askAtOpen->setChecked(s[sec::kAskPasswordAtOpen] != 0);
}

void OptionsSheet::enableAutoLock(bool on) {
    for (QWidget* control : {static_cast<QWidget*>(p_->autoLockMinutes), static_cast<QWidget*>(p_->lockOnly),
                             static_cast<QWidget*>(p_->lockAndClose)}) {
        control->setEnabled(on);
    }
}

void OptionsSheet::enableLockout(bool on) {
    p_->lockoutMinutes->setEnabled(on);
    p_->attempts->setEnabled(on);
}

void OptionsSheet::connectSecurity() {
    QDialog* d = dialog_.get();
    store::SecuritySettings& s = blocks_.security;
    // The two switches take effect at once; the rest is read when the page is left.
    QObject::connect(p_->autoLock, &QCheckBox::clicked, d, [this, &s](bool on) {
        activity();
        s[sec::kAutoLockOn] = on ? 1 : 0;
        enableAutoLock(on);
    });
    QObject::connect(p_->lockout, &QCheckBox::clicked, d, [this, &s](bool on) {
        activity();
        s[sec::kLockoutOn] = on ? 1 : 0;
        enableLockout(on);
    });
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(p_->lockOnly),
                                    static_cast<QAbstractButton*>(p_->lockAndClose),
                                    static_cast<QAbstractButton*>(p_->askAtOpen)}) {
        QObject::connect(button, &QAbstractButton::clicked, d, [this] { activity(); });
    }
    for (QLineEdit* edit : {p_->autoLockMinutes, p_->lockoutMinutes, p_->attempts}) {
        QObject::connect(edit, &QLineEdit::textEdited, d, [this] { activity(); });
    }
}

// The switches, then the three numbers in turn; a number that reads as 0 stops the reading,
// so the numbers before it stay stored.
std::optional<OptionsSheet::Refusal> OptionsSheet::leaveSecurity() {
    store::SecuritySettings& s = blocks_.security;
    s[sec::kLockoutOn] = p_->lockout->isChecked() ? 1 : 0;
    s[sec::kAutoLockOn] = p_->autoLock->isChecked() ? 1 : 0;
    s[sec::kAskPasswordAtOpen] = p_->askAtOpen->isChecked() ? 1 : 0;
    s[sec::kCloseOnAutoLock] = p_->lockAndClose->isChecked() ? 1 : 0;
    const struct {
        QLineEdit* edit;
        std::size_t index;
        std::uint32_t message;
    } numbers[] = {{p_->autoLockMinutes, sec::kAutoLockMinutes, kAutoLockMinutesZero},
                   {p_->lockoutMinutes, sec::kLockoutMinutes, kLockoutMinutesZero},
                   {p_->attempts, sec::kAttemptsAllowed, kAttemptsZero}};
    for (const auto& number : numbers) {
        const long long value = readNumber(number.edit->text());
        if (value == 0) return Refusal{number.message, number.edit};
        s[number.index] = static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
}

// ---- Page 2, the settings of new cards ----

void OptionsSheet::putCardView() {
    store::CardViewDefaults& v = blocks_.cardView;
    p_->zoom->clear();
    for (const char* name : kZoomNames) p_->zoom->addItem(QString::fromLatin1(name));
    p_->zoom->setCurrentIndex(v[view::kZoom] < kZoomCount ? static_cast<int>(v[view::kZoom]) : kDefaultZoom);
    p_->layout->clear();
    for (int i = 0; i < kLayoutCount; ++i) p_->layout->addItem(s_.library.windowText(kFirstLayoutName + i));
    const std::uint32_t layout = v[view::kFieldLayoutWord] & kLayoutMask;
    p_->layout->setCurrentIndex(layout < kLayoutCount ? static_cast<int>(layout) : 0);
    showColours();
}

void OptionsSheet::showColours() {
    const store::CardViewDefaults& v = blocks_.cardView;
    for (std::size_t i = 0; i < p_->colours.size(); ++i) {
        ui::PaintedButton* button = p_->colours[i];
        button->setFace(ui::colourFace(button->minimumSize(), colorFromBgr(v[kColourIndexes[i]]), button->isEnabled()));
    }
}

void OptionsSheet::connectCardView() {
    QDialog* d = dialog_.get();
    store::CardViewDefaults& v = blocks_.cardView;
    for (std::size_t i = 0; i < p_->colours.size(); ++i) {
        QObject::connect(p_->colours[i], &QAbstractButton::clicked, d,
                         [this, colour = &v[kColourIndexes[i]]] { chooseColour(*colour); });
    }
    for (QComboBox* list : {p_->zoom, p_->layout}) {
        QObject::connect(list, &QComboBox::activated, d, [this] { activity(); });
    }
}

void OptionsSheet::chooseColour(std::uint32_t& colour) {
    activity();
    if (!s_.chooseColour) return;
    colour = bgrFromColor(s_.chooseColour(dialog_.get(), colorFromBgr(colour)));
    showColours();
}

// The layout is the low half of its word; the high half stays as it was.
void OptionsSheet::leaveCardView() {
    store::CardViewDefaults& v = blocks_.cardView;
    const int zoom = p_->zoom->currentIndex();
    v[view::kZoom] = static_cast<std::uint32_t>(zoom >= 0 ? zoom : kDefaultZoom);
    const int layout = p_->layout->currentIndex();
    const auto low = static_cast<std::uint32_t>(layout >= 0 ? layout : 1);
    v[view::kFieldLayoutWord] = (v[view::kFieldLayoutWord] & ~kLayoutMask) | low;
}

// ---- Page 3, the custom forms file ----

void OptionsSheet::putCustomForms() {
    store::CustomFormsSetting& c = blocks_.customForms;
    QComboBox* list = p_->formsFiles;
    list->clear();
    const QString stored = QString::fromStdString(forms::customFormsFileName(c));
    int marked = -1;
    for (const QString& name : formsFiles(s_.formsFolder)) {
        if (marked < 0 && name.compare(stored, Qt::CaseInsensitive) == 0) marked = list->count();
        list->addItem(name);
    }
    if (list->count() == 0) {
        p_->useCustomForms->setChecked(false);
        p_->useCustomForms->setEnabled(false);
        list->addItem(s_.library.windowText(kNoFormsFile));
        list->setCurrentIndex(0);
        list->setEnabled(false);
        c[store::customforms::kUse] = 0;
        return;
    }
    const bool use = c[store::customforms::kUse] != 0;
    p_->useCustomForms->setChecked(use);
    list->setEnabled(use);
    list->setCurrentIndex(use ? marked : 0);
}

void OptionsSheet::connectCustomForms() {
    QDialog* d = dialog_.get();
    QObject::connect(p_->useCustomForms, &QCheckBox::clicked, d, [this](bool on) { useCustomFormsClicked(on); });
    QObject::connect(p_->formsFiles, &QComboBox::activated, d, [this](int entry) {
        activity();
        storeFormsFileName(entry);
    });
    // The list stays as it was filled: a new file shows the next time the sheet opens.
    QObject::connect(p_->newFormsFile, &QAbstractButton::clicked, d, [this] {
        activity();
        if (s_.newFormsFile) s_.newFormsFile(tabs_->widget(2));
    });
}

void OptionsSheet::useCustomFormsClicked(bool on) {
    activity();
    blocks_.customForms[store::customforms::kUse] = on ? 1 : 0;
    p_->formsFiles->setEnabled(on);
    if (!on) return;
    if (p_->formsFiles->currentIndex() < 0) p_->formsFiles->setCurrentIndex(0);
    storeFormsFileName(p_->formsFiles->currentIndex());
}

void OptionsSheet::storeFormsFileName(int entry) {
    if (entry < 0) return;
    forms::setCustomFormsFileName(blocks_.customForms, p_->formsFiles->itemText(entry).toStdString());
}

// ---- Leaving pages and closing ----

std::optional<OptionsSheet::Refusal> OptionsSheet::leavePage(int page) {
    if (page == 0) return leaveSecurity();
    if (page == 1) leaveCardView();
    return std::nullopt;
}

// Page 1 is shown again before its message, so the user sees the number that was refused.
void OptionsSheet::refuse(const Refusal& refusal) {
    s_.messages.show(dialog_.get(), refusal.message, kMessageTitle, kErrorBox);
    refusal.edit->setFocus();
    refusal.edit->selectAll();
}

void OptionsSheet::pageChanged(int page) {
    activity();
    const std::optional<Refusal> refusal = leavePage(shownPage_);
    if (refusal) {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(shownPage_);
        refuse(*refusal);
        return;
    }
    shownPage_ = page;
}

void OptionsSheet::okPressed() {
    activity();
    if (const std::optional<Refusal> refusal = leavePage(shownPage_)) {
        refuse(*refusal);
        return;
    }
    dialog_->accept();
}

bool OptionsSheet::exec(const ui::DialogOpenHook& onOpen) {
    // The small icon is made afresh for every showing.
    dialog_->setWindowIcon(QIcon(s_.artwork.icon(kSmallIcon).pixmap(media::kSmallIconSize)));
    return ui::execModal(*dialog_, onOpen) == QDialog::Accepted;
}

}  // namespace stashfolio::options
