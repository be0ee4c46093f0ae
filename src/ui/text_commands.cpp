#include "ui/text_commands.h"

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"

namespace stashfolio::ui {
namespace {

namespace c = ui::commands;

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

// Seconds and their fraction.
bool isSecondsLetter(QChar letter) { return letter == u's' || letter == u'z'; }

// Where a quoted literal that opens at start ends (one past its closing quote); '' inside a
// literal is a quote of its own.
qsizetype literalEnd(const QString& format, qsizetype start) {
    qsizetype at = start + 1;
    while (at < format.size()) {
        if (format[at] != u'\'') {
            ++at;
        } else if (at + 1 < format.size() && format[at + 1] == u'\'') {
            at += 2;
        } else {
            return at + 1;
        }
    }
    return at;
}

// Takes the separator before a seconds field back out of what was kept: the punctuation and
// spaces that follow the last field or literal.
void dropTrailingSeparator(QString& kept) {
    qsizetype end = kept.size();
    while (end > 0 && !kept[end - 1].isLetter() && kept[end - 1] != u'\'') --end;
    kept.truncate(end);
}

}  // namespace

QString timeFormatWithoutSeconds(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    QString kept;
    // Seconds that open the format take the separator after them instead.
    bool separatorAfterSeconds = false;
    qsizetype at = 0;
    while (at < format.size()) {
        const QChar next = format[at];
        if (isSecondsLetter(next)) {
            dropTrailingSeparator(kept);
            separatorAfterSeconds = kept.isEmpty();
            while (at < format.size() && isSecondsLetter(format[at])) ++at;
            continue;
        }
        const bool separator = !next.isLetter() && next != u'\'';
        if (separator && separatorAfterSeconds) {
            ++at;
            continue;
        }
        separatorAfterSeconds = false;
        const qsizetype end = next == u'\'' ? literalEnd(format, at) : at + 1;
        kept += format.mid(at, end - at);
        at = end;
    }
    return kept;
}

QString insertedText(int command) {
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString time = locale.toString(now.time(), timeFormatWithoutSeconds(locale));
    switch (command) {
        case c::kInsertTime: return time + ' ';
        case c::kInsertDate: return locale.toString(now.date(), QLocale::ShortFormat) + ' ';
        case c::kInsertDateTime: return locale.toString(now.date(), QLocale::LongFormat) + ' ' + time;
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

}  // namespace stashfolio::ui
