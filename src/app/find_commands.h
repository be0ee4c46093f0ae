#pragma once
// FindCommands: the find and find-next commands with the hits they keep, the export of the
// wallet as plain text, the user guide, and the custom forms a wallet is read with. The hits
// of the last search live from one search to the next: a wallet opened clears them, changes
// to the wallet do not.

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/modal_dialog.h"
#include "forms/card_search.h"
#include "interchange/external_viewers.h"

namespace stashfolio::forms {
class FormCatalog;
}
namespace stashfolio::media {
class ImageList;
}
namespace stashfolio::options {
class FontSet;
}
namespace stashfolio::store {
class Clock;
class FileSystem;
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class MainFrame;
class SettingsStore;
class WalletViews;

// The dialogs and the desktop the commands use; empty members take the program's own.
struct FindDialogs {
    // The find dialog over the main window: the card picked, 0 when none.
    std::function<std::uint32_t(forms::CardSearch&)> search;
    // The export's save dialog: the chosen path, none when cancelled.
    std::function<std::optional<QString>()> exportPath;
    // Hands a URL to the desktop.
    interchange::UrlOpener opener;
};

struct FindCommandServices {
    MainFrame& frame;
    store::WalletFile& wallet;
    store::FileSystem& files;
    const store::Clock& clock;
    forms::FormCatalog& forms;
    const ui::Messages& messages;
    const ui::ResourceLibrary& library;
    options::FontSet& fonts;
    const media::ImageList& smallIcons;
    WalletViews& views;
    const SettingsStore& settings;
    // The folder custom forms files are read from.
    std::string formsFolder;
    // Asks for the password of the locked wallet; true when it was given.
    std::function<bool()> confirmPassword;
    ui::DialogOpenHook registration;
    FindDialogs dialogs;
};

class FindCommands {
public:
    static constexpr std::uint32_t kErrorTitle = 500;
    static constexpr std::uint32_t kInformationTitle = 501;
    static constexpr std::uint32_t kProgramTitle = 100;
    static constexpr std::uint32_t kFormsFileUnreadable = 513;
    static constexpr std::uint32_t kCannotReplace = 505;
    static constexpr std::uint32_t kCannotWrite = 507;
    static constexpr std::uint32_t kNoCategories = 600;
    static constexpr std::uint32_t kDocumentMissing = 24000;
    static constexpr std::uint32_t kNoDocumentProgram = 24001;
    static constexpr std::uint32_t kNoFileName = 24020;
    static constexpr std::uint32_t kHelpAddress = 25019;
    static constexpr std::uint32_t kExportFilterText = 25020;
    static constexpr std::uint32_t kExportFilterPatterns = 25021;
    static constexpr std::uint32_t kExportExtension = 25024;
    static constexpr std::uint32_t kExportTitle = 25026;
    static constexpr std::uint32_t kExportWarning = 25091;

    explicit FindCommands(FindCommandServices services);

    // Find, find next, export and the user guide; false for any other command.
    bool carryOut(int command);
    // When a wallet has been opened: the hits of the last search go, and the custom forms the
    // wallet names are read anew (message 513 when they cannot be).
    void walletOpened();
    // The custom forms held go; those the wallet names now are read (message 513 when they
    // cannot be). After the wallet's options were edited.
    void loadCustomForms();
    const forms::CardSearch& search() const { return search_; }
    // The desktop found no program for a file handed to it: for the user guide this offers
    // the help pages on the web and answers true; false for any other file.
    bool guideNotTaken(const QUrl& url);

private:
    bool unlocked();
    void find();
    void findNext();
    bool exportWallet();
    void openUserGuide();
    QString guidePath() const;
    void offerOnlineHelp();
    std::optional<QString> askExportPath();
    std::uint32_t runSearchDialog();
    interchange::UrlOpener opener() const;

    FindCommandServices s_;
    forms::CardSearch search_;
};

}  // namespace stashfolio::app
