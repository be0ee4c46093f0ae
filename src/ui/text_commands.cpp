/*
 * Turns an editing command id into the matching call on a one-line box or the notes editor. Each
 * entry point first asks the command tables whether its box takes the command, then runs it; false
 * tells the caller that nothing was done. The insert commands share insertedText, so both kinds of
 * box get the same text.
 */
#include "ui/text_commands.h"

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"

namespace stashfolio::app {
namespace {

namespace c = commands;

constexpr int kMaxUserNameChars = 127;

QString loginName() {
    // A user without a passwd entry makes getpwuid return null, so the name then comes from the
    // USER variable, which may be empty.
    const passwd* entry = ::getpwuid(::getuid());
    QString name = entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
    return name.left(kMaxUserNameChars);
}

bool isInsertCommand(int command) {
    return command == c::kInsertTime || command == c::kInsertDate ||
           command == c::kInsertDateTime || command == c::kInsertWebPrefix ||
           command == c::kInsertUserName;
}

}  // namespace

QString insertedText(int command) {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    switch (command) {
        case c::kInsertTime: return locale.toString(now.time(), QLocale::ShortFormat) + ' ';
        case c::kInsertDate: return locale.toString(now.date(), QLocale::ShortFormat) + ' ';
        case c::kInsertDateTime:
            return locale.toString(now.date(), QLocale::LongFormat) + ' ' +
                   locale.toString(now.time(), QLocale::ShortFormat);
        case c::kInsertWebPrefix: return QStringLiteral("www.");
        case c::kInsertUserName: return loginName();
        default: return {};
    }
}

bool applyLineEditCommand(QLineEdit& edit, int command, bool takesInserts) {
    if (takesInserts ? !c::fieldEditorTakes(command) : !c::labelEditorTakes(command)) return false;
    switch (command) {
        case c::kCut: edit.cut(); break;
        case c::kCopy: edit.copy(); break;
        case c::kPaste: edit.paste(); break;
        case c::kUndo: edit.undo(); break;
        case c::kDelete: edit.del(); break;
        case c::kSelectAll: edit.selectAll(); break;
        default:
            // A command that the table takes but that has no case here and is no insert command
            // gives false, rather than an empty insertion that would remove a selection.
            if (!isInsertCommand(command)) return false;
            edit.insert(insertedText(command));
    }
    return true;
}

bool applyNotesCommand(QPlainTextEdit& edit, int command) {
    if (!c::notesEditorTakes(command)) return false;
    switch (command) {
        case c::kCut: edit.cut(); break;
        case c::kCopy: edit.copy(); break;
        case c::kPaste: edit.paste(); break;
        case c::kUndo: edit.undo(); break;
        // textCursor returns a copy, but deleteChar edits the shared document: it removes the
        // selection, or the character after the cursor when nothing is selected.
        case c::kDelete: edit.textCursor().deleteChar(); break;
        case c::kSelectAll: edit.selectAll(); break;
        default:
            if (!isInsertCommand(command)) return false;
            edit.insertPlainText(insertedText(command));
    }
    return true;
}

}  // namespace stashfolio::app
