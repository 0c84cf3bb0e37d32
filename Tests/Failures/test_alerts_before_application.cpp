// SPDX-License-Identifier: GPL-3.0-or-later
// The alert presenter before the application object exists (or after it has
// gone): nothing can be shown, so the texts go to standard error instead of
// being lost, and a fatal error still ends with status 1.
#include "TarvexAlertsQt.h"
#include "TarvexFailures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AlertsBeforeTheApplication, AMessageGoesToStandardError)
{
    InstallAlertPresenter();
    testing::internal::CaptureStderr();
    ErrorMessage(u"Fichier illisible \u00ABKesmor-fr.txt\u00BB", u"Erreur");
    ErrorMessage(nullptr, nullptr);
    std::string theOutput = testing::internal::GetCapturedStderr();
    SetErrorPresenter(nullptr);
    EXPECT_EQ(theOutput, "Erreur\nFichier illisible \u00ABKesmor-fr.txt\u00BB\n\n\n");
}

TEST(AlertsBeforeTheApplicationDeathTest, AFatalErrorIsWrittenAndEndsWithStatusOne)
{
    EXPECT_EXIT(
        {
            InstallAlertPresenter();
            FatalError(u"No pixel format", u"Kesmor");
        },
        ::testing::ExitedWithCode(1), "^Kesmor\nNo pixel format\n$");
}

}  // namespace
