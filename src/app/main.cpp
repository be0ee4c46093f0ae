// stashfolio, the desktop program.

#include <QApplication>
#include <QStringList>

#include "app/application.h"
#include "app/message_layer.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    qt.setApplicationName(QStringLiteral("Stashfolio Pro"));
    qt.setOrganizationName(QStringLiteral("Quoll Systems"));

    stashfolio::app::QtMessageLayer messages;
    stashfolio::app::Application application(messages);
    // The whole command line after the program's name is the path of the wallet to open.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    if (!application.start(commandLine)) return 0;
    return application.run();
}
