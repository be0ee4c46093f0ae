#pragma once
// The forms a wallet's cards are read with: the built-in ones and, when the wallet names a
// custom forms file, the forms of that file in the user's forms folder.

#include <string>

#include "cli/context.h"
#include "forms/card_forms.h"
#include "store/wallet_file.h"

namespace stashfolio::cli {

// Adds the forms of the wallet's custom forms file to the catalog. A forms file that cannot
// be read is reported on standard error, as the program reports it, and the wallet's cards of
// its forms then have none. WalletSession::forms() calls it once; commands ask the session.
void addWalletForms(Context& context, store::WalletFile& wallet, forms::FormCatalog& catalog);

// The name a search hit or a listing gives a card's form: "Unknown custom card" when no form
// has the id.
std::string searchFormName(const forms::FormCatalog& forms, std::uint32_t formId);

}  // namespace stashfolio::cli
