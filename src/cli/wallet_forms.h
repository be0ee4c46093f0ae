#pragma once
// The forms a wallet's cards are read with: the built-in ones and, when the wallet names a
// custom forms file, the forms of that file in the user's forms folder.

#include "cli/context.h"
#include "cli/session.h"
#include "forms/card_forms.h"

namespace stashfolio::cli {

// A forms file that cannot be read is reported on standard error, as the program reports it,
// and the wallet's cards of its forms then have none.
forms::FormCatalog walletForms(Context& context, WalletSession& session);

// The name a search hit or a listing gives a card's form: "Unknown custom card" when no form
// has the id.
std::string searchFormName(const forms::FormCatalog& forms, std::uint32_t formId);

}  // namespace stashfolio::cli
