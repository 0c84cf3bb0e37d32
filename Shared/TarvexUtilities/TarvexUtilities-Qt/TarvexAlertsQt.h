// SPDX-License-Identifier: GPL-3.0-or-later
// The alert behind ErrorMessage and FatalError: a QMessageBox with the title
// as its heading and the message as its informative text, one OK button.
// Shown on the main thread; a caller on another thread waits until the user
// has dismissed it.
#pragma once

// Installs the alert as the error presenter; needs a QApplication.
void InstallAlertPresenter(void);
