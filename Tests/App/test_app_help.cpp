// SPDX-License-Identifier: GPL-3.0-or-later
// The help panel of the launched game: the file each help item opens in
// every shipped language, the panel's title and place, a tag beyond the
// page table, and the pages themselves as the panel's browser reads them.
#include "AppSupport.h"

#include "FifoReaders.h"
#include "TarvexLanguageQt.h"
#include "TemporaryResources.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include <filesystem>

namespace {

const struct {
    const char *itsItem;
    const char *itsFile;  // %1 stands for the language
} kHelpItems[] = {
    {"Kesmor Help", "Help/KesmorHelp-%1.html"},
    {"Contact", "Help/Contact-%1.html"},
    {"Translators", "Thanks/Translators.html"},
    {"NSF", "Thanks/NSF.html"},
};

QString PathOfItem(const char *aFile, const QString &aLanguage)
{
    return ResourcePath(QString(aFile).replace("%1", aLanguage));
}

class HelpPanel : public LaunchedGame {
protected:
    void TearDown() override
    {
        SetCurrentLanguage(u"en");
        LaunchedGame::TearDown();
    }
    QWidget *panel() const { return itsDelegate->helpWindow(); }
    QString shownFile() const { return itsDelegate->helpView()->source().toLocalFile(); }
};

TEST_F(HelpPanel, EachItemOpensItsFileForTheCurrentLanguage)
{
    QStringList theLanguages = GetShippedLanguages();
    ASSERT_GE(theLanguages.size(), 2);
    for (const QString &theLanguage : theLanguages) {
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        for (const auto &theItem : kHelpItems) {
            itemOf("Help", theItem.itsItem)->trigger();
            ASSERT_NE(panel(), nullptr);
            QString theFile = PathOfItem(theItem.itsFile, theLanguage);
            EXPECT_EQ(shownFile(), theFile);
            EXPECT_TRUE(QFileInfo::exists(theFile)) << qPrintable(theFile);
            EXPECT_FALSE(itsDelegate->helpView()->toPlainText().trimmed().isEmpty())
                << qPrintable(theFile);
            // The panel's title follows the language; the menu keeps the launch's.
            EXPECT_EQ(panel()->windowTitle(),
                Localized(QString(theItem.itsItem).toStdU16String().c_str()));
            EXPECT_TRUE(panel()->isVisible());
        }
    }
}

TEST_F(HelpPanel, ComesUpSixteenPointsInsideTheLowerRightCornerAndStaysThere)
{
    QWidget *theContent = window()->contentView();
    QRect theArea(theContent->mapToGlobal(QPoint(0, 0)), theContent->size());
    itemOf("Help", "Kesmor Help")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));

    QRect thePanel = panel()->geometry();
    EXPECT_EQ(thePanel.size(), QSize(320, 436));
    EXPECT_EQ(thePanel.right(), theArea.right() - 16);
    EXPECT_EQ(thePanel.bottom(), theArea.bottom() - 16);
    EXPECT_EQ(panel()->windowTitle(), "Kesmor Help");
    EXPECT_EQ(panel()->windowType(), Qt::Tool);
    // It does not take the keyboard from the game.
    EXPECT_EQ(QApplication::activeWindow(), window());

    window()->move(window()->pos() + QPoint(-40, 30));
    ProcessEventsFor(200);
    itemOf("Help", "Contact")->trigger();
    ProcessEventsFor(200);
    EXPECT_EQ(panel()->geometry(), thePanel);
}

TEST_F(HelpPanel, ClosingItHidesItAndTheNextItemShowsItAgain)
{
    itemOf("Help", "Translators")->trigger();
    QWidget *thePanel = panel();
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    SendCloseRequest(thePanel);
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return !thePanel->isVisible(); }));
    itemOf("Help", "Kesmor Help")->trigger();
    EXPECT_EQ(panel(), thePanel);
    EXPECT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    EXPECT_EQ(shownFile(), PathOfItem("Help/KesmorHelp-%1.html", "en"));
}

TEST_F(HelpPanel, ATagBeyondTheTableKeepsPageAndTitleButBringsThePanelToTheFront)
{
    itemOf("Help", "Contact")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));
    const xcb_window_t thePanel = (xcb_window_t)panel()->winId(),
                       theGame = (xcb_window_t)window()->winId();

    for (int theTag : {5, 99, -1}) {
        window()->raise();
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return StackingIndex(theGame) > StackingIndex(thePanel); }));
        QAction theStray;
        theStray.setProperty("tag", theTag);
        itsDelegate->commandHelp(&theStray);
        EXPECT_EQ(itsDelegate->helpPageIndex(), (uint32_t)theTag);
        EXPECT_EQ(shownFile(), PathOfItem("Help/Contact-%1.html", "en"));
        EXPECT_EQ(panel()->windowTitle(), "Contact");
        EXPECT_TRUE(ProcessEventsUntil([&] {
            return StackingIndex(thePanel) > StackingIndex(theGame);
        })) << theTag;
    }
    // Also a hidden panel.
    panel()->close();
    QAction theStray;
    theStray.setProperty("tag", 5);
    itsDelegate->commandHelp(&theStray);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->windowTitle(), "Contact");
}

struct HelpFifoCase {
    const char *itsName;
    const char *itsFifo;  // in the resource folder
    const char *itsItem;
    bool itsPageShows;  // else the panel shows an empty page, as for a missing file
};

// Names the case in test listings.
void PrintTo(const HelpFifoCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

// The game launched on a copy of its resources with a FIFO in place of one file.
class FifoInPlaceOfAHelpFile : public HelpPanel,
                               public ::testing::WithParamInterface<HelpFifoCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(itsResources.builtResources().has_value());
        std::filesystem::copy(*itsResources.builtResources(), itsResources.root(),
            std::filesystem::copy_options::recursive);
        ASSERT_TRUE(MakeFifo(fifo()));
        HelpPanel::SetUp();
    }
    std::filesystem::path fifo() const { return itsResources.root() / GetParam().itsFifo; }

    TemporaryResources itsResources;
};

TEST_P(FifoInPlaceOfAHelpFile, IsRefusedAtOnceAndThePanelStillComesUp)
{
    EXPECT_TRUE(ReturnsWithoutWaitingOnFifos({fifo()}, [this] {
        itemOf("Help", GetParam().itsItem)->trigger();
        ProcessEventsFor(200);  // the browser lays the page out and loads its images
    })) << "hung on the FIFO";
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(
        panel()->windowTitle(), Localized(QString(GetParam().itsItem).toStdU16String().c_str()));
    EXPECT_EQ(itsDelegate->helpView()->toPlainText().trimmed().isEmpty(), !GetParam().itsPageShows);
}

INSTANTIATE_TEST_SUITE_P(Files, FifoInPlaceOfAHelpFile,
    ::testing::Values(HelpFifoCase {"Page", "Help/KesmorHelp-en.html", "Kesmor Help", false},
        HelpFifoCase {"StyleSheet", "Help/help.css", "Kesmor Help", true},
        HelpFifoCase {"StyleSheetOfAnotherFolder", "Help/help.css", "NSF", true},
        HelpFifoCase {"Image", "Help/Images/shear.png", "Kesmor Help", true}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

// Every page the panel can show, read the way its browser reads it.
TEST(HelpPages, AreSelfContainedAndScriptFreeAndShowTextInTheBrowser)
{
    QStringList thePages;
    for (const char *theFolder : {"Help", "Thanks"})
        for (const QString &theName : QDir(ResourcePath(theFolder)).entryList({"*.html"}))
            thePages << ResourcePath(theFolder) + "/" + theName;
    ASSERT_GE(thePages.size(), 4);

    const QRegularExpression theReferences("(?:href|src)=\"([^\"]*)\"");
    for (const QString &thePath : thePages) {
        QFile theFile(thePath);
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        QString theHTML = QString::fromUtf8(theFile.readAll());
        EXPECT_FALSE(theHTML.contains("<script", Qt::CaseInsensitive)) << qPrintable(thePath);
        EXPECT_FALSE(theHTML.contains("javascript:", Qt::CaseInsensitive)) << qPrintable(thePath);
        EXPECT_TRUE(theHTML.contains("<meta charset=\"utf-8\">")) << qPrintable(thePath);
        EXPECT_TRUE(theHTML.contains("rel=\"stylesheet\"")) << qPrintable(thePath);

        // Style sheets, pictures and links to other pages are files beside it.
        for (const QRegularExpressionMatch &m : theReferences.globalMatch(theHTML)) {
            QString theTarget = m.captured(1);
            if (theTarget.startsWith("http") || theTarget.startsWith("mailto:")
                || theTarget.startsWith("#"))
                continue;
            theTarget = theTarget.section('#', 0, 0);
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(thePath).dir().filePath(theTarget)))
                << qPrintable(thePath) << " refers to " << qPrintable(theTarget);
        }

        QTextBrowser theBrowser;
        theBrowser.setSource(QUrl::fromLocalFile(thePath));
        EXPECT_GT(theBrowser.toPlainText().trimmed().size(), 100) << qPrintable(thePath);
        EXPECT_FALSE(theBrowser.documentTitle().isEmpty()) << qPrintable(thePath);
    }
}

// The main page of every language names the two settings' items as its
// menu titles them, shows the levels in both palettes, and its table of keys
// holds the keyboard's moves as well as the shortcuts.
TEST(HelpPages, NameTheSettingsItemsAndShowBothPalettesAndTheKeys)
{
    std::u16string theLanguageBefore = GetCurrentLanguage();
    for (const QString &theLanguage : GetShippedLanguages()) {
        QString thePath = ResourcePath(QString("Help/KesmorHelp-%1.html").arg(theLanguage));
        SCOPED_TRACE(qPrintable(thePath));
        QFile theFile(thePath);
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        QString theHTML = QString::fromUtf8(theFile.readAll());
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        for (const Char16 *theItem : {u"Sound Effects", u"Colour-Blind Palette"})
            EXPECT_TRUE(theHTML.contains("Kesmor ▸ " + Localized(theItem)))
                << qPrintable(Localized(theItem));
        for (const char *thePicture : {"Images/levels-hues.png", "Images/levels-colour-blind.png"})
            EXPECT_TRUE(theHTML.contains(QString("<img src=\"%1\"").arg(thePicture))) << thePicture;

        QRegularExpressionMatch theTable = QRegularExpression(
            "<table class=\"keys\">(.*)</table>", QRegularExpression::DotMatchesEverythingOption)
                                               .match(theHTML);
        ASSERT_TRUE(theTable.hasMatch());
        for (const char *theKey : {"Tab", "+2", "+3", "+4", "+C", "+S", "+H", "+Q", "F1", "F11",
                 "←", "→", "↑", "↓", "+←", "+↑", "+R", "+Z", "+Shift+Z", "+Y", "+L"})
            EXPECT_TRUE(theTable.captured(1).contains(QString::fromUtf8(theKey))) << theKey;
    }
    SetCurrentLanguage(theLanguageBefore.c_str());
}

// The main page of every language lists the Game menu and each of its items
// as the menu titles them.
TEST(HelpPages, ListTheGameMenusItems)
{
    std::u16string theLanguageBefore = GetCurrentLanguage();
    for (const QString &theLanguage : GetShippedLanguages()) {
        QString thePath = ResourcePath(QString("Help/KesmorHelp-%1.html").arg(theLanguage));
        SCOPED_TRACE(qPrintable(thePath));
        QFile theFile(thePath);
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        QString theHTML = QString::fromUtf8(theFile.readAll());
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        for (const Char16 *theKey : {u"Game", u"NewMaze-Size2", u"NewMaze-Size3", u"NewMaze-Size4",
                 u"Copy", u"Save Image…", u"Full Screen", u"Restart", u"Undo", u"Redo", u"Hint",
                 u"Show Ball and Goal", u"Clear Best Times…"})
            EXPECT_TRUE(theHTML.contains("<b>" + Localized(theKey).toHtmlEscaped() + "</b>"))
                << qPrintable(Localized(theKey));
    }
    SetCurrentLanguage(theLanguageBefore.c_str());
}

// Where a translator finds the dictionaries: the Debian package's folder for
// games, the folder under the prefix of a build from source, and the source.
TEST(HelpPages, ContactNamesTheDictionariesFolderOfEachKindOfInstall)
{
    for (const QString &theLanguage : GetShippedLanguages()) {
        QString thePath = ResourcePath(QString("Help/Contact-%1.html").arg(theLanguage));
        SCOPED_TRACE(qPrintable(thePath));
        QFile theFile(thePath);
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        QString theHTML = QString::fromUtf8(theFile.readAll());
        for (const char *theFolder :
            {"/usr/share/games/kesmor/Languages", "/usr/local/share/kesmor/Languages",
                " share/kesmor/Languages", "Resources/Languages"})
            EXPECT_TRUE(theHTML.contains(theFolder)) << theFolder;
        // No package puts them there.
        EXPECT_FALSE(theHTML.contains("/usr/share/kesmor"));
    }
}

TEST(HelpPages, ExistForEveryShippedLanguage)
{
    for (const QString &theLanguage : GetShippedLanguages())
        for (const char *theStem : {"KesmorHelp", "Contact"}) {
            QString thePath = ResourcePath(QString("Help/%1-%2.html").arg(theStem, theLanguage));
            EXPECT_TRUE(QFileInfo::exists(thePath)) << qPrintable(thePath);
        }
}

}  // namespace
