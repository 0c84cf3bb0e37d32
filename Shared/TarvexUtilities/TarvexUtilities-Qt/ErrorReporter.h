// SPDX-License-Identifier: GPL-3.0-or-later
// Carries an alert's message and title from another thread to the main
// thread. The strings are neither copied nor owned: the sending thread waits
// until the alert has been dismissed, so they stay valid while shown.
#pragma once

#include "TarvexTypes.h"

#include <QObject>

class ErrorReporter : public QObject {
    Q_OBJECT
public:
    ErrorReporter(const Char16 *aMessage, const Char16 *aTitle);

public slots:
    // Main thread only.
    void displayMessage();

private:
    const Char16 *itsMessage;
    const Char16 *itsTitle;
};
