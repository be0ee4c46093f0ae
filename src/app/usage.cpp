#include "app/usage.h"

#include "platform/program_files.h"

namespace stashfolio::app {

platform::HelpPage desktopHelpPage() {
    using Section = platform::HelpSection;
    platform::HelpPage page{"stashfolio", "keep personal records as cards in one encrypted wallet",
                            {"[WALLET]", "--help | --version"},
                            "Shows the window of Stashfolio Pro and opens WALLET, a wallet file (.stw), or the\n"
                            "wallet used last. The whole rest of the command line is the wallet's path, spaces\n"
                            "and all.",
                            {}};
    page.sections.push_back({"Options", "OPTIONS",
                             {{"-h, --help", "print this help and end"},
                              {"--version", "print the program's version and end"}},
                             ""});
    page.sections.push_back({"Exit status", "EXIT STATUS",
                             {{"0", "the program was quit"},
                              {"1", "there is no display to show the window on"}},
                             ""});
    Section files{"Files", "FILES", platform::desktopFilesItems(), ""};
    for (auto& item : platform::keptFilesItems()) files.items.push_back(std::move(item));
    page.sections.push_back(std::move(files));
    Section environment{"Environment", "ENVIRONMENT",
                        {{"DISPLAY, WAYLAND_DISPLAY", "the display the window is shown on"},
                         {"QT_SCALE_FACTOR", "the size of the window's text and pictures (1.5: half\n"
                                             "as big again)"},
                         {"QT_QPA_PLATFORM", "the toolkit's display driver (xcb, wayland, offscreen)"}},
                        ""};
    for (auto& item : platform::dataFolderVariables()) environment.items.push_back(std::move(item));
    page.sections.push_back(std::move(environment));
    page.sections.push_back({"Examples", "EXAMPLES",
                             {{"stashfolio ~/Documents/home.stw", "open that wallet"},
                              {"QT_SCALE_FACTOR=2 stashfolio", "everything twice as large"},
                              {"xvfb-run -a stashfolio", "on a virtual display, where none runs"}},
                             "", Section::Shown::ManOnly});
    page.sections.push_back({"", "SEE ALSO", {}, "stashfolio-cli(1)", Section::Shown::ManOnly});
    return page;
}

}  // namespace stashfolio::app
