#pragma once
// A new custom forms file for the user to fill in. The user names it in a save dialog that
// starts in the forms folder; the template that comes with the program's data is copied
// there, and the new file goes to the text editor.
//
// The copy is written into a new file of the file layer, synced, and put in the chosen name's
// place, so that a file that was there stays whole until the copy is complete on disk and a
// failed copy leaves nothing behind. Only a regular file is read or replaced: a folder, FIFO
// or device at either end is refused without being opened.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "interchange/external_viewers.h"
#include "ui/modal_dialog.h"

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}
namespace stashfolio::store {
class FileSystem;
}

namespace stashfolio::options {

namespace forms_file {
inline constexpr std::uint32_t kCannotReplace = 505;
inline constexpr std::uint32_t kCannotWrite = 507;
inline constexpr std::uint32_t kErrorTitle = 500;
inline constexpr std::uint32_t kNoTemplate = 20004;
inline constexpr std::uint32_t kTemplateName = 20005;
inline constexpr std::uint32_t kFilterDescription = 25013;
inline constexpr std::uint32_t kFilterPattern = 25014;
inline constexpr std::uint32_t kDialogTitle = 25022;
inline constexpr std::uint32_t kDefaultSuffix = 25023;
}  // namespace forms_file

enum class FormsTemplateCopy {
    Made,
    NoTemplate,     // the template is missing, no regular file, or cannot be opened
    CannotReplace,  // what lies at the target is no regular file, or could not be replaced
    CopyFailed,     // the copy could not be made, read, written or synced
};

// Copies the template to target, a file that only its owner may read. Anything but Made
// leaves target as it was.
FormsTemplateCopy copyFormsTemplate(store::FileSystem& files, const std::string& templatePath,
                                    const std::string& target);

// The template of a program in programFolder: "forms/" and the name string 20005 gives, in
// the program's data.
QString formsTemplatePath(const ui::ResourceLibrary& library, const QString& programFolder);

struct NewFormsFileServices {
    const ui::ResourceLibrary& library;
    const ui::Messages& messages;
    store::FileSystem& files;
    // The user's forms folder, where the dialog starts; made when it is missing.
    std::string formsFolder;
    // The template to copy.
    QString templatePath;
    // Hands the new file to the text editor.
    interchange::UrlOpener opener;
    // Registers the save dialog with the inactivity lock, which may close it as cancelled.
    ui::DialogOpenHook registration;
};

// Asks over owner for the new file's name and makes it from the template; a failure is told
// to the user (505, 507 or 20004). The new file's path, none when the user cancelled or
// nothing was made. No one else is told of the new file: a list of forms files already on
// show keeps what it had until it is filled again.
std::optional<QString> makeNewFormsFile(const NewFormsFileServices& services, QWidget* owner);

}  // namespace stashfolio::options
