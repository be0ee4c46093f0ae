#include "cli/wallet_forms.h"

#include "cli/reports.h"
#include "cli/texts.h"
#include "forms/custom_forms_file.h"
#include "forms/forms_folder.h"
#include "store/wallet_host.h"

namespace stashfolio::cli {
namespace {

constexpr std::uint32_t kFormsFileUnreadable = 513;
constexpr std::uint32_t kUnknownCustomCard = 529;

}  // namespace

void addWalletForms(Context& context, store::WalletFile& wallet, forms::FormCatalog& catalog) {
    store::CustomFormsSetting setting{};
    if (!wallet.getSettings(nullptr, nullptr, &setting)) return;
    const auto path = forms::customFormsPath(setting, forms::customFormsFolder());
    if (!path) return;
    auto read = forms::readCustomFormsFile(*path);
    if (read.result == forms::CustomFormsResult::Read) {
        catalog.setCustomForms(std::move(read.forms));
    } else {
        note(context, store::fillFormat(resourceText(kFormsFileUnreadable), {*path}));
    }
}

std::string searchFormName(const forms::FormCatalog& forms, std::uint32_t formId) {
    const forms::CardForm* form = forms.findForm(formId);
    return form ? formName(*form) : resourceText(kUnknownCustomCard);
}

}  // namespace stashfolio::cli
