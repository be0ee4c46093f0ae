#include "options/first_run_guide.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/resource_library.h"
#include "options/dialog_support.h"
#include "store/wallet_host.h"

namespace stashfolio::options {
namespace {

constexpr int kLastPage = FirstRunGuide::kPageCount - 1;
constexpr double kTitleScale = 1.3;

// The heading stands out from the text by size, whatever size the desktop's text has.
QFont enlarged(QFont font) {
    // A font set in pixels reports a point size of -1, so it is scaled by its pixel size: 10
    // points become 13, and 20 pixels become 26.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * kTitleScale);
    } else {
        font.setPixelSize(qRound(font.pixelSize() * kTitleScale));
    }
    return font;
}

}  // namespace

std::unique_ptr<FirstRunGuide> FirstRunGuide::create(const ui::ResourceLibrary& library,
                                                     QWidget* owner) {
    std::unique_ptr<QDialog> dialog = loadDialogWindow(library, kDialogId, owner);
    if (!dialog) return nullptr;
    QDialog* d = dialog.get();
    const Controls controls{
        ui::control<QLabel>(d, kPageTextControl), ui::control<QPushButton>(d, kNextButton),
        ui::control<QPushButton>(d, kBackButton), ui::control<QPushButton>(d, kOkButton),
        ui::control<QPushButton>(d, kCancelButton), d->findChild<QLabel*>("pageTitle"),
        d->findChild<QLabel*>("pageIndicator"), ui::control<QCheckBox>(d, kAutomaticLockBox)};
    if (!controls.text || !controls.next || !controls.back || !controls.ok || !controls.cancel) {
        return nullptr;
    }
    return std::unique_ptr<FirstRunGuide>(
        new FirstRunGuide(library, std::move(dialog), controls));
}

FirstRunGuide::FirstRunGuide(const ui::ResourceLibrary& library,
                             std::unique_ptr<QDialog> dialog, const Controls& controls)
    : dialog_(std::move(dialog)), controls_(controls) {
    for (int p = 0; p < kPageCount; ++p) {
        pageTexts_[p] = library.windowText(kFirstPageText + p);
        pageTitles_[p] = library.windowText(kFirstPageTitle + p);
    }
    if (controls_.pageTitle) controls_.pageTitle->setFont(enlarged(controls_.pageTitle->font()));
    okCaption_ = controls_.ok->text();
    if (const auto* finish = ui::control<QLabel>(dialog_.get(), kFinishCaptionControl)) {
        finishCaption_ = finish->text();
    }
    if (controls_.pageIndicator) pageIndicatorFormat_ = controls_.pageIndicator->text();
    connectButtons();
    showPage(0);
}

FirstRunGuide::~FirstRunGuide() = default;

void FirstRunGuide::connectButtons() {
    QDialog* d = dialog_.get();
    QObject::connect(controls_.next, &QPushButton::clicked, d, [this] {
        if (page_ < kLastPage) showPage(page_ + 1);
    });
    QObject::connect(controls_.back, &QPushButton::clicked, d, [this] {
        if (page_ > 0) showPage(page_ - 1);
    });
    // Both end the guide, as do Escape and the window's close button (reject); only OK takes
    // up the offer of the automatic lock.
    QObject::connect(controls_.ok, &QPushButton::clicked, d, [this, d] {
        automaticLockChosen_ = controls_.automaticLock && controls_.automaticLock->isChecked();
        d->done(0);
    });
    QObject::connect(controls_.cancel, &QPushButton::clicked, d, [d] { d->done(0); });
}

void FirstRunGuide::showPage(int page) {
    page_ = page;
    const bool last = page == kLastPage;
    controls_.back->setVisible(page >= 1);
    if (controls_.automaticLock) controls_.automaticLock->setVisible(last);
    controls_.next->setEnabled(!last);
    controls_.ok->setText(last ? finishCaption_ : okCaption_);
    controls_.text->setText(pageTexts_[page]);
    if (controls_.pageTitle) controls_.pageTitle->setText(pageTitles_[page]);
    // Enter goes on to the next page, and on the last page finishes.
    (last ? controls_.ok : controls_.next)->setDefault(true);
    if (controls_.pageIndicator) {
        const std::vector<store::MessageArg> args{std::uint32_t(page + 1),
                                                  std::uint32_t(kPageCount)};
        controls_.pageIndicator->setText(
            QString::fromStdString(store::fillFormat(pageIndicatorFormat_.toStdString(), args)));
    }
}

int FirstRunGuide::exec() {
    dialog_->exec();
    return 0;
}

int runFirstRunGuide(const ui::ResourceLibrary& library, QWidget* owner) {
    if (auto guide = FirstRunGuide::create(library, owner)) guide->exec();
    return 0;
}

}  // namespace stashfolio::options
