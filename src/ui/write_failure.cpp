#include "ui/write_failure.h"

#include <utility>

#include "store/wallet_file.h"

namespace stashfolio::ui {

std::uint32_t writeCauseText(store::FileError cause, bool refusedForDamage) {
    using store::FileError;
    if (refusedForDamage) return 25118;
    switch (cause) {
        case FileError::NotFound: return 25110;
        case FileError::AlreadyExists: return 25111;
        case FileError::InUse: return 25112;
        case FileError::NotAFile: return 25113;
        case FileError::AccessDenied: return 25114;
        case FileError::NoSpace: return 25115;
        case FileError::Io: return 25116;
        case FileError::Replaced: return 25211;
        case FileError::UntrustedLink: return 25160;
        case FileError::FolderNotSynced: return 25161;
        case FileError::None:
        case FileError::Other: break;
    }
    return 25117;
}

store::Message writeFailure(std::uint32_t textId, const store::WalletFile& wallet, const StringLookup& strings,
                            std::vector<store::MessageArg> before) {
    const std::uint32_t cause = writeCauseText(wallet.lastError(), wallet.refusedForDamage());
    before.emplace_back(strings(cause));
    return {textId, kWriteFailureTitle, store::MessageIcon::Error, std::move(before)};
}

bool askToGoOnWithout(const Messages& messages, QWidget* owner, const store::Message& question) {
    return messages.show(owner, question.textId, question.titleId, kGoOnWithoutStyle, question.args) ==
           MessageAnswer::Yes;
}

}  // namespace stashfolio::ui
