#include "options/new_forms_file.h"

#include <QDir>

#include <filesystem>
#include <memory>
#include <system_error>

#include "interchange/document_viewer.h"
#include "forms/forms_folder.h"
#include "store/file_system.h"
#include "store/file_replacement.h"
#include "ui/file_dialog_filter.h"
#include "ui/file_dialog_folder.h"
#include "ui/message_layer.h"
#include "ui/program_data.h"
#include "ui/resource_library.h"
#include "ui/save_file_dialog.h"

namespace stashfolio::options {
namespace {

using namespace forms_file;

// Nothing, or a regular file (a link counts as the file it leads to), may be replaced; the
// type is read without opening what lies there, so a FIFO cannot hold the program up.
bool mayReplace(const std::string& target) {
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(target, error).type();
    return type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular;
}

QString startFolder(const std::string& formsFolder) {
    if (!formsFolder.empty() && forms::makeCustomFormsFolder(formsFolder)) return QString::fromStdString(formsFolder);
    return QDir::homePath();
}

std::optional<QString> askPath(const NewFormsFileServices& s, QWidget* owner) {
    ui::SaveFileDialog dialog(s.messages, owner);
    dialog.setWindowTitle(s.library.captionText(kDialogTitle));
    dialog.setNameFilter(ui::fileDialogFilter(s.library, kFilterDescription, kFilterPattern));
    dialog.setDefaultSuffix(s.library.windowText(kDefaultSuffix));
    ui::FileDialogFolder folder(startFolder(s.formsFolder));
    return ui::execFileDialog(dialog, folder, s.registration);
}

void report(const NewFormsFileServices& s, QWidget* owner, FormsTemplateCopy result) {
    const std::uint32_t text = result == FormsTemplateCopy::NoTemplate      ? kNoTemplate
                               : result == FormsTemplateCopy::CannotReplace ? kCannotReplace
                                                                            : kCannotWrite;
    s.messages.show(owner, text, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
}

}  // namespace

FormsTemplateCopy copyFormsTemplate(store::FileSystem& files, const std::string& templatePath,
                                    const std::string& target) {
    if (!mayReplace(target)) return FormsTemplateCopy::CannotReplace;
    const std::unique_ptr<store::File> source = files.openShared(templatePath);
    const std::optional<std::uint64_t> size = source ? source->size() : std::nullopt;
    if (!size) return FormsTemplateCopy::NoTemplate;
    using Written = store::PrivateFileResult;
    const Written written = store::writePrivateFile(files, target, [&](store::File& file) {
        store::BlockWriter out(file);
        return store::copyFileRange(*source, 0, *size, out) && out.flush();
    });
    switch (written) {
    case Written::Written: return FormsTemplateCopy::Made;
    case Written::CannotReplace: return FormsTemplateCopy::CannotReplace;
    case Written::CannotCreate:
    case Written::FillFailed: break;
    }
    return FormsTemplateCopy::CopyFailed;
}

QString formsTemplatePath(const ui::ResourceLibrary& library, const QString& programFolder) {
    return ui::programDataFile(programFolder, QStringLiteral("forms/") + library.windowText(kTemplateName));
}

std::optional<QString> makeNewFormsFile(const NewFormsFileServices& s, QWidget* owner) {
    const std::optional<QString> path = askPath(s, owner);
    if (!path) return std::nullopt;
    const FormsTemplateCopy result = copyFormsTemplate(s.files, s.templatePath.toStdString(), path->toStdString());
    if (result != FormsTemplateCopy::Made) {
        report(s, owner, result);
        return std::nullopt;
    }
    // The desktop tells the user when no program takes the file.
    interchange::openTextFile(s.opener, *path);
    return path;
}

}  // namespace stashfolio::options
