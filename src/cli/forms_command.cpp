/*
 * Lists card forms with their fields, as indented text or as JSON. Without --file these are the
 * built-in forms; with it, the forms accepted from a custom forms file, or a failure that gives
 * the reader's result code and its meaning. Both sources are reduced to a list of pointers to
 * forms, so the same two writers serve them. The command opens no wallet.
 */
#include <algorithm>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/texts.h"
#include "forms/custom_forms_file.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";
constexpr std::string_view kFile = "--file";

// The pointers are borrowed from the built-in forms; the list owns none of them.
std::vector<const forms::CardForm*> builtInForms() {
    std::vector<const forms::CardForm*> list;
    for (std::size_t i = 0; i < forms::builtInFormCount(); ++i) list.push_back(forms::builtInFormAt(i));
    return list;
}

void writeText(std::ostream& out, const std::vector<const forms::CardForm*>& list) {
    for (const auto* form : list) {
        out << form->id << "  " << printable(formName(*form)) << '\n';
        std::size_t width = 0;
        // A first pass finds the widest label in display columns, which sets where the field kinds
        // line up. Each form has its own width.
        for (const auto& field : form->fields) width = std::max(width, displayWidth(fieldLabel(field)));
        for (const auto& field : form->fields) {
            const std::string label = fieldLabel(field);
            // width is at least this label's own, so the subtraction cannot go below zero. With a
            // widest label of 9, a label of 4 gets 5 + 2 = 7 spaces.
            out << "    " << field.id << "  " << printable(label)
                << std::string(width - displayWidth(label) + 2, ' ') << fieldKindName(field.kind)
                << (field.hidden ? ", hidden" : "") << '\n';
        }
    }
}

void writeJson(std::ostream& out, const std::vector<const forms::CardForm*>& list) {
    Json root = Json::array();
    for (const auto* form : list) {
        // item, fields and entry are references into root, so what is set through them is part of
        // the tree written at the end. A list without forms gives an empty array.
        Json& item = root.push(Json::object());
        item.set("id", form->id);
        item.set("name", formName(*form));
        item.set("icon", form->icon);
        Json& fields = item.set("fields", Json::array());
        for (const auto& field : form->fields) {
            Json& entry = fields.push(Json::object());
            entry.set("id", field.id);
            entry.set("label", fieldLabel(field));
            entry.set("kind", fieldKindName(field.kind));
            entry.set("hidden", field.hidden);
        }
    }
    root.write(out);
}

// What each result of the reader means, for the user.
std::string_view resultText(forms::CustomFormsResult result) {
    switch (result) {
    case forms::CustomFormsResult::Read:
        return "read";
    case forms::CustomFormsResult::CannotRead:
        return "cannot be read: missing, not a regular file, no access or empty";
    case forms::CustomFormsResult::NoMagic:
        return "not a custom forms file: the first line is not the forms magic, in UTF-8 or UTF-16LE";
    case forms::CustomFormsResult::SyntaxError:
        return "a form's name, id, header count or a field line is malformed";
    }
    // Reached only by a value that none of the cases names.
    return {};
}

Status checkFormsFile(Context& context, const std::string& path, bool json) {
    const forms::CustomForms read = forms::readCustomFormsFile(path);
    const auto code = static_cast<std::uint32_t>(read.result);
    if (read.result != forms::CustomFormsResult::Read) {
        // A file that cannot be read is an input failure; one that was read but lacks the magic
        // line or has a syntax error counts as damaged.
        const ExitCode exit = read.result == forms::CustomFormsResult::CannotRead ? ExitCode::Io : ExitCode::Damaged;
        return fail(exit, path + ": result " + std::to_string(code) + ", " + std::string(resultText(read.result)));
    }
    std::vector<const forms::CardForm*> list;
    // The list points into read.forms, so read has to stay alive and unchanged until the writing
    // is done.
    for (const auto& form : read.forms) list.push_back(&form);
    if (json) {
        writeJson(context.out, list);
    } else {
        context.out << "result 0: " << read.forms.size() << " form(s) accepted\n";
        writeText(context.out, list);
    }
    return {};
}

}  // namespace

std::string_view FormsCommand::details() const {
    return "With --file, reads a custom forms file the way the program does when a wallet uses it,\n"
           "and lists the forms it accepts. Forms files live in the forms folder,\n"
           "$XDG_DATA_HOME/stashfolio/forms (~/.local/share/stashfolio/forms). Result codes:\n"
           "0 read (exit 0), 1 cannot be read (exit 6), 2 no magic line and 3 a syntax error\n"
           "(exit 5).";
}

ArgSpec FormsCommand::arguments() const {
    return {{{kFile, "FORMS.ccd", false, "check a custom forms file and list its forms"}, {kJson, "", false, "write JSON"}},
            0,
            0};
}

Status FormsCommand::run(Context& context, const ParsedArgs& args) {
    // --file decides which forms are shown, while --json works with either list.
    if (const auto file = args.value(kFile)) return checkFormsFile(context, *file, args.has(kJson));
    const auto list = builtInForms();
    if (args.has(kJson)) {
        writeJson(context.out, list);
    } else {
        writeText(context.out, list);
    }
    return {};
}

}  // namespace stashfolio::cli
