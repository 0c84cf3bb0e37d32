// SPDX-License-Identifier: GPL-3.0-or-later
// Shows one alert through the program's own presenter, with the title and
// message given on the command line (UTF-8), and ends when it is dismissed.
// The hardening script compares the game's alerts with these pictures.
// Usage: alert_probe TITLE MESSAGE
#include "TarvexAlertsQt.h"
#include "TarvexFailures.h"

#include <QApplication>
#include <QString>

#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QApplication theApplication(argc, argv);
    QCoreApplication::setApplicationName("Kesmor");
    InstallAlertPresenter();
    const std::u16string theTitle = QString::fromUtf8(argv[1]).toStdU16String();
    const std::u16string theMessage = QString::fromUtf8(argv[2]).toStdU16String();
    ErrorMessage(theMessage.c_str(), theTitle.c_str());
    return 0;
}
