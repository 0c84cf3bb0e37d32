// SPDX-License-Identifier: GPL-3.0-or-later
// The game launched in another language, each in a process of its own (the
// toolkit reads the user's languages once): the dictionary the launch
// loads, the menus' titles and items, and the files the help items open.
#include "AppSupport.h"

#include "TarvexLanguageQt.h"

#include <QProcessEnvironment>

#include <map>
#include <string>

namespace {

// Some titles exactly as a German user sees them.
const std::map<QString, QString> kGermanTitles = {
    {"Kesmor", "Kesmor"},
    {"About Kesmor", "Über Kesmor"},
    {"Sound Effects", "Soundeffekte"},
    {"Colour-Blind Palette", "Palette für Farbenblinde"},
    {"Gamepad Rumble", "Gamepad-Vibration"},
    {"Hide Kesmor", "Kesmor ausblenden"},
    {"Hide Others", "Andere ausblenden"},
    {"Show All", "Alle einblenden"},
    {"Quit Kesmor", "Kesmor beenden"},
    {"Help", "Hilfe"},
    {"Kesmor Help", "Kesmor-Hilfe"},
    {"Contact", "Kontakt"},
    {"Translators", "Übersetzer"},
    {"NSF", "Danksagung"},
    {"Game", "Spiel"},
    {"NewMaze-Size2", "Neues Labyrinth 2×2×2×2"},
    {"NewMaze-Size3", "Neues Labyrinth 3×3×3×3"},
    {"NewMaze-Size4", "Neues Labyrinth 4×4×4×4"},
    {"Copy", "Kopieren"},
    {"Save Image…", "Bild speichern …"},
    {"Full Screen", "Vollbild"},
    {"Restart", "Neu beginnen"},
    {"Undo", "Rückgängig"},
    {"Redo", "Wiederholen"},
    {"Hint", "Tipp"},
    {"Show Ball and Goal", "Kugel und Ziel zeigen"},
    {"Clear Best Times…", "Bestzeiten löschen …"},
};

// TestBody is written by hand because RegisterLanguageChildTests creates the object itself,
// through a factory that hands the expected code to the constructor.
class LaunchedInLanguage : public LaunchedGame {
public:
    explicit LaunchedInLanguage(std::string aCode)
        : itsCode(std::move(aCode))
    {
    }
    void TestBody() override;

private:
    std::string itsCode;
};

void LaunchedInLanguage::TestBody()
{
    // Stop here on the wrong dictionary: itsCode picks the checks below, and they would then fail
    // item by item for a single cause.
    ASSERT_EQ(QString::fromUtf16(GetCurrentLanguage()).toStdString(), itsCode);

    QList<QAction *> theTitles = itsDelegate->mainMenu()->actions();
    ASSERT_EQ(theTitles.size(), 3);
    int theItemCount = 0;
    for (QAction *theTitle : theTitles) {
        QMenu *theMenu = theTitle->menu();
        // A menu's object name is its untranslated dictionary key. The temporary UTF-16 string
        // lives until the end of the full expression, so the pointer from c_str() holds during the
        // call to Localized.
        EXPECT_EQ(theTitle->text(), Localized(theMenu->objectName().toStdU16String().c_str()));
        EXPECT_EQ(theMenu->title(), theTitle->text());
        for (QAction *theItem : theMenu->actions()) {
            if (theItem->isSeparator())
                continue;
            theItemCount++;
            QString theKey = theItem->objectName();
            EXPECT_EQ(theItem->text(), Localized(theKey.toStdU16String().c_str()));
            // The comparison above would also pass if both sides held the same placeholder, so
            // that text is ruled out separately.
            EXPECT_NE(theItem->text(), "<text not found>");
            if (itsCode == "de") {
                // at() throws for a key the table lacks, so a new menu item needs its German title
                // added there.
                EXPECT_EQ(theItem->text(), kGermanTitles.at(theKey)) << qPrintable(theKey);
            } else if (itsCode != "en") {
                // Most keys are the English wording itself, so a text equal to its key counts as
                // untranslated. English is exempt for that reason, and German has its exact table.
                EXPECT_NE(theItem->text(), theKey) << qPrintable(theKey);
            }
        }
        if (itsCode == "de") {
            EXPECT_EQ(theTitle->text(), kGermanTitles.at(theMenu->objectName()));
        }
    }
    // Separators are not counted: 8 items in the application menu, 12 in Game and 4 in Help make
    // 24.
    EXPECT_EQ(theItemCount, 24);

    const struct {
        const char *itsItem, *itsFile;
    } theHelpItems[] = {
        {"Kesmor Help", "Help/KesmorHelp-%1.html"},
        {"Contact", "Help/Contact-%1.html"},
        {"Translators", "Thanks/Translators.html"},
        {"NSF", "Thanks/NSF.html"},
    };
    for (const auto &theCase : theHelpItems) {
        itemOf("Help", theCase.itsItem)->trigger();
        ASSERT_NE(itsDelegate->helpView(), nullptr);
        // Only the first two names hold %1: for the code zt the contact page is
        // Help/Contact-zt.html, while the pages under Thanks have one file for all languages.
        QString theFile = QString(theCase.itsFile).replace("%1", QString::fromStdString(itsCode));
        EXPECT_EQ(itsDelegate->helpView()->source().toLocalFile(), ResourcePath(theFile));
        EXPECT_EQ(itsDelegate->helpWindow()->windowTitle(),
            Localized(QString(theCase.itsItem).toStdU16String().c_str()));
        // The right source address does not prove that a page was loaded, so the text shown must
        // hold more than white space.
        EXPECT_FALSE(itsDelegate->helpView()->toPlainText().trimmed().isEmpty())
            << qPrintable(theFile);
    }
}

struct LanguageCase {
    const char *itsName;
    const char *itsLang;  // the user's LANG
    const char *itsCode;  // the dictionary it chooses
};

// Names the case in test listings.
void PrintTo(const LanguageCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class AnotherLanguage : public ::testing::TestWithParam<LanguageCase> { };

TEST_P(AnotherLanguage, LaunchesWithItsMenusAndHelpPages)
{
    QProcess theChild;
    // The child starts from this process's environment, so it keeps settings such as the display;
    // insert replaces a value that is already there.
    QProcessEnvironment theEnvironment = QProcessEnvironment::systemEnvironment();
    theEnvironment.insert("KESMOR_APP_TEST_LANG", GetParam().itsLang);
    theEnvironment.insert("KESMOR_APP_TEST_CODE", GetParam().itsCode);
    theChild.setProcessEnvironment(theEnvironment);
    theChild.setProcessChannelMode(QProcess::MergedChannels);
    theChild.start(QCoreApplication::applicationFilePath(), {});
    // On a timeout the assertion leaves the test, and the destructor of theChild kills the
    // process.
    ASSERT_TRUE(theChild.waitForFinished(60000));
    QByteArray theOutput = theChild.readAll();
    // A crash is checked first, since an exit code means something only after a normal exit.
    EXPECT_EQ(theChild.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(theChild.exitCode(), 0) << theOutput.constData();
    // Exit code 0 does not tell how many tests ran. The bracket before the 1 keeps a count such as
    // 11 from matching.
    EXPECT_TRUE(theOutput.contains("[  PASSED  ] 1 test")) << theOutput.constData();
}

// The lambda's result ends the test's full name, as in
// Launch/AnotherLanguage.LaunchesWithItsMenusAndHelpPages/German, so it must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Launch, AnotherLanguage,
    ::testing::Values(LanguageCase {"German", "de_DE.UTF-8", "de"},
        LanguageCase {"TraditionalChinese", "zh_TW.UTF-8", "zt"}),
    [](const ::testing::TestParamInfo<LanguageCase> &anInfo) { return anInfo.param.itsName; });

// The menu bar as it is built in each shipped language: every item titled by
// its dictionary, and the two settings checkable in their own group under
// About. The titles are built afresh, as a launch in that language builds them.
TEST_F(LaunchedGame, EveryShippedLanguageTitlesEveryMenuItem)
{
    QStringList theLanguages = GetShippedLanguages();
    // Without a lower bound, an empty list would skip the loop and the test would pass having
    // checked nothing.
    ASSERT_GE(theLanguages.size(), 15);
    for (const QString &theLanguage : theLanguages) {
        SCOPED_TRACE(qPrintable(theLanguage));
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        // The test owns this bar, which is freed at the end of each round; the window's own menu
        // bar is not the one examined.
        std::unique_ptr<QMenuBar> theBar(itsDelegate->buildLocalizedMenuBar());
        QList<QAction *> theTitles = theBar->actions();
        ASSERT_EQ(theTitles.size(), 3);
        for (QAction *theTitle : theTitles)
            for (QAction *theItem : theTitle->menu()->actions()) {
                if (theItem->isSeparator())
                    continue;
                QString theKey = theItem->objectName();
                EXPECT_EQ(theItem->text(), Localized(theKey.toStdU16String().c_str()))
                    << qPrintable(theKey);
                EXPECT_NE(theItem->text(), "<text not found>") << qPrintable(theKey);
                EXPECT_FALSE(theItem->text().trimmed().isEmpty()) << qPrintable(theKey);
            }

        // The Game menu's items are translated as well (the new-maze ones
        // are the buttons' titles).
        std::unique_ptr<QMenuBar> theEnglishBar;
        if (theLanguage != "en") {
            // English is current only while the second bar is built. theBar got its titles before
            // the switch, so the two bars can be compared text by text.
            SetCurrentLanguage(u"en");
            theEnglishBar.reset(itsDelegate->buildLocalizedMenuBar());
            SetCurrentLanguage(theLanguage.toStdU16String().c_str());
            QList<QAction *> theGame = theTitles[1]->menu()->actions(),
                             theEnglish = theEnglishBar->actions()[1]->menu()->actions();
            EXPECT_NE(theTitles[1]->text(), theEnglishBar->actions()[1]->text());
            // The loop reads both lists with one index, so their sizes must agree first.
            ASSERT_EQ(theGame.size(), theEnglish.size());
            for (qsizetype i = 0; i < theGame.size(); i++) {
                if (!theGame[i]->isSeparator()) {
                    EXPECT_NE(theGame[i]->text(), theEnglish[i]->text()) << "untranslated";
                }
            }
        }

        QList<QAction *> theItems = theTitles[0]->menu()->actions();
        // Index 5 is the highest one read below: About is at 0, a separator at 1, the settings at
        // 2 to 4 and the next separator at 5.
        ASSERT_GE(theItems.size(), 6);
        EXPECT_TRUE(theItems[1]->isSeparator());
        EXPECT_TRUE(theItems[5]->isSeparator());
        const char *const theSettings[] = {
            "Sound Effects", "Colour-Blind Palette", "Gamepad Rumble"};
        for (int i = 0; i < 3; i++) {
            QAction *theItem = theItems[2 + i];
            EXPECT_EQ(theItem->objectName(), theSettings[i]);
            EXPECT_TRUE(theItem->isCheckable()) << theSettings[i];
            // No pad is connected here: the rumble's item waits for one.
            EXPECT_EQ(theItem->isEnabled(), i != 2) << theSettings[i];
            if (theLanguage != "en") {
                EXPECT_NE(theItem->text(), theSettings[i]) << "untranslated";
            }
        }
    }
    // The language is shared by the whole process, and other tests in it expect English.
    SetCurrentLanguage(u"en");
}

}  // namespace

void RegisterLanguageChildTests(const char *, const char *aCode)
{
    // The factory runs later, when the test is started, so it captures a copy of the code and does
    // not depend on the caller's pointer.
    std::string theCode = aCode;
    ::testing::RegisterTest("InLanguage", aCode, nullptr, nullptr, __FILE__, __LINE__,
        [theCode]() -> ::testing::Test * { return new LaunchedInLanguage(theCode); });
}
