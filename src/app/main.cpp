// stashfolio, the desktop program.

#include <QApplication>
#include <QStringList>

#include "app/application.h"
#include "app/usage.h"
#include "ui/message_layer.h"
#include "platform/process_hardening.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Without a display the toolkit would abort with a message of its own; say plainly what is
// missing instead.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The program's options, which need no display: its version and its help.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Stashfolio Pro %s\n", STASHFOLIO_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        stashfolio::platform::writeHelpText(std::cout, stashfolio::app::desktopHelpPage());
        return std::cout.flush() ? 0 : 1;
    }
    stashfolio::platform::turnCoreDumpsOff();
    if (!hasDisplay()) {
        std::fputs("stashfolio: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "not set); run it on a desktop, or under a virtual one with: "
                   "xvfb-run -a stashfolio\n",
                   stderr);
        return 1;
    }
    QApplication qt(argc, argv);
    qt.setApplicationName(QStringLiteral("Stashfolio Pro"));
    qt.setOrganizationName(QStringLiteral("Quoll Systems"));

    stashfolio::ui::QtMessageLayer messages;
    stashfolio::app::Application application({messages, {}, {}, {}, {}, {}, {}, nullptr});
    // The whole command line after the program's name is the path of the wallet to open.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (!application.start(commandLine)) return 0;
    return application.run();
}
