#include "app/find_commands.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include "ui/commands/command_ids.h"
#include "ui/file_dialog_filter.h"
#include "app/focus_keeper.h"
#include "app/guide_location.h"
#include "app/main_frame.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "app/settings_store.h"
#include "app/wallet_views.h"
#include "forms/custom_forms_file.h"
#include "forms/forms_folder.h"
#include "interchange/document_viewer.h"
#include "interchange/wallet_export.h"
#include "options/search_dialog.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

constexpr ui::MessageStyle kErrorBox{ui::MessageButtons::Ok, ui::MessageIcon::Error};
constexpr ui::MessageStyle kInformationBox{ui::MessageButtons::Ok, ui::MessageIcon::Information};
constexpr ui::MessageStyle kQuestionBox{ui::MessageButtons::YesNo, ui::MessageIcon::Question};

}  // namespace

FindCommands::FindCommands(FindCommandServices services) : s_(std::move(services)) {}

// True means that the command belongs here, not that it succeeded: a cancelled export still counts
// as carried out.
bool FindCommands::carryOut(int command) {
    switch (command) {
    case c::kFind: find(); return true;
    case c::kFindNext: findNext(); return true;
    case c::kExport: exportWallet(); return true;
    case c::kUserGuide: openUserGuide(); return true;
    default: return false;
    }
}

void FindCommands::walletOpened() {
    search_.clearResults();
    loadCustomForms();
}

// The password is asked for only when the wallet is locked. Callers test isOpen first, so that no
// prompt comes up without a wallet.
bool FindCommands::unlocked() { return !s_.wallet.isLocked() || s_.confirmPassword(); }

void FindCommands::find() {
    if (!s_.wallet.isOpen() || !unlocked()) return;
    const std::uint32_t picked = runSearchDialog();
    if (picked != 0) s_.views.selectById(picked, true);
}

void FindCommands::findNext() {
    if (!s_.wallet.isOpen() || !unlocked()) return;
    // A null result, when there is no further hit, leaves the selection as it is.
    if (const forms::SearchResult* next = search_.nextResult()) s_.views.selectById(next->cardId, true);
}

std::uint32_t FindCommands::runSearchDialog() {
    if (s_.dialogs.search) return s_.dialogs.search(search_);
    const options::SearchDialogServices services{s_.library, s_.messages, s_.fonts, s_.smallIcons,
                                                 s_.forms,   search_,    s_.wallet};
    auto dialog = options::SearchDialog::create(services, &s_.frame);
    // A dialog that could not be created counts as nothing picked, because find takes 0 as no
    // card.
    return dialog ? dialog->exec(s_.registration) : 0;
}

// The custom forms held before go in any case; the wallet's file replaces them when it reads.
void FindCommands::loadCustomForms() {
    s_.forms.releaseCustomForms();
    store::CustomFormsSetting setting{};
    if (!s_.wallet.getSettings(nullptr, nullptr, &setting)) return;
    const auto path = forms::customFormsPath(setting, s_.formsFolder);
    // Without a path there is nothing to read, and that is no error: the message below is only for
    // a file that was tried.
    if (!path) return;
    forms::makeCustomFormsFolder(s_.formsFolder);
    auto read = forms::readCustomFormsFile(*path);
    if (read.result == forms::CustomFormsResult::Read) {
        s_.forms.setCustomForms(std::move(read.forms));
        return;
    }
    // The catalog stays without custom forms here, since the earlier ones were released before the
    // read.
    s_.messages.show(&s_.frame, kFormsFileUnreadable, kErrorTitle, kErrorBox, {*path});
}

interchange::UrlOpener FindCommands::opener() const {
    return s_.dialogs.opener ? s_.dialogs.opener : interchange::desktopUrlOpener();
}

// The save dialog of the export, closed by the inactivity lock like every dialog, with one
// line saying what the file will hold.
std::optional<QString> FindCommands::askExportPath() {
    if (s_.dialogs.exportPath) return s_.dialogs.exportPath();
    QFileDialog dialog(&s_.frame, s_.library.windowText(kExportTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ui::fileDialogFilter(s_.library, kExportFilterText, kExportFilterPatterns));
    dialog.setDefaultSuffix(s_.library.windowText(kExportExtension));
    dialog.selectFile(QFileInfo(QString::fromStdString(s_.wallet.path())).completeBaseName());
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* warning = new QLabel(s_.library.windowText(kExportWarning), &dialog);
        warning->setObjectName("exportWarning");
        warning->setWordWrap(true);
        grid->addWidget(warning, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (ui::execModal(dialog, s_.registration) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

bool FindCommands::exportWallet() {
    if (!s_.wallet.isOpen() || !unlocked()) return false;
    FocusKeeper focus;
    const auto path = askExportPath();
    if (!path) return false;
    if (s_.views.records().categoryCount() == 0) {
        s_.messages.show(&s_.frame, kNoCategories, kInformationTitle, kInformationBox);
        return false;
    }
    const store::DateTime now = s_.clock.localNow();
    const QDate today(now.year, now.month, now.day);
    const interchange::ExportHeading heading{
        QFileInfo(QString::fromStdString(s_.wallet.path())).completeBaseName().toStdString(),
        QLocale::system().toString(today, QLocale::LongFormat).toStdString()};
    const auto strings = [this](std::uint32_t id) { return s_.library.windowText(id).toStdString(); };
    using R = interchange::ExportFileResult;
    const R result = interchange::exportWalletToFile(s_.files, path->toStdString(), s_.wallet, s_.forms, strings, heading);
    if (result == R::NoCategory) {
        s_.messages.show(&s_.frame, kNoCategories, kInformationTitle, kInformationBox);
        return false;
    }
    if (result != R::Written) {
        s_.messages.show(&s_.frame, result == R::CannotReplace ? kCannotReplace : kCannotWrite, kErrorTitle, kErrorBox);
        return false;
    }
    if (s_.messages.show(&s_.frame, interchange::export_text::kAskOpen, kProgramTitle, kQuestionBox) ==
        ui::MessageAnswer::Yes) {
        interchange::openTextFile(opener(), *path);
    }
    return true;
}

QString FindCommands::guidePath() const {
    return guideDocumentPath(s_.settings.guidePath(), QCoreApplication::applicationDirPath());
}

void FindCommands::openUserGuide() {
    const QString path = guidePath();
    switch (interchange::openDocument(opener(), path)) {
    case interchange::DocumentResult::Opened:
        return;
    case interchange::DocumentResult::Missing: {
        const QString named = path.isEmpty() ? s_.library.windowText(kNoFileName) : path;
        s_.messages.show(&s_.frame, kDocumentMissing, kErrorTitle, kInformationBox, {named.toStdString()});
        return;
    }
    case interchange::DocumentResult::NotOpened:
        offerOnlineHelp();
        return;
    }
}

void FindCommands::offerOnlineHelp() {
    if (s_.messages.show(&s_.frame, kNoDocumentProgram, kErrorTitle, kQuestionBox) == ui::MessageAnswer::Yes) {
        interchange::ExternalViewers(opener()).openWebAddress(s_.library.windowText(kHelpAddress));
    }
}

bool FindCommands::guideNotTaken(const QUrl& url) {
    const QString guide = interchange::unquotedPath(guidePath());
    if (!url.isLocalFile() || guide.isEmpty()) return false;
    if (QFileInfo(url.toLocalFile()).absoluteFilePath() != QFileInfo(guide).absoluteFilePath()) return false;
    offerOnlineHelp();
    return true;
}

}  // namespace stashfolio::app
