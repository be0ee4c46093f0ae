#include <algorithm>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";

std::vector<const forms::CardForm*> builtInForms() {
    std::vector<const forms::CardForm*> list;
    for (std::size_t i = 0; i < forms::builtInFormCount(); ++i) list.push_back(forms::builtInFormAt(i));
    return list;
}

void writeText(std::ostream& out, const std::vector<const forms::CardForm*>& list) {
    for (const auto* form : list) {
        out << form->id << "  " << printable(formName(*form)) << '\n';
        std::size_t width = 0;
        for (const auto& field : form->fields) width = std::max(width, displayWidth(fieldLabel(field)));
        for (const auto& field : form->fields) {
            const std::string label = fieldLabel(field);
            out << "    " << field.id << "  " << printable(label)
                << std::string(width - displayWidth(label) + 2, ' ') << fieldKindName(field.kind)
                << (field.hidden ? ", hidden" : "") << '\n';
        }
    }
}

void writeJson(std::ostream& out, const std::vector<const forms::CardForm*>& list) {
    Json root = Json::array();
    for (const auto* form : list) {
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

}  // namespace

ArgSpec FormsCommand::arguments() const { return {{{kJson, "", false, "write JSON"}}, 0, 0}; }

Status FormsCommand::run(Context& context, const ParsedArgs& args) {
    const auto list = builtInForms();
    if (args.has(kJson)) {
        writeJson(context.out, list);
    } else {
        writeText(context.out, list);
    }
    return {};
}

}  // namespace stashfolio::cli
