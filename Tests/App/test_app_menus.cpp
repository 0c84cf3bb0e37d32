// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar of the launched game in English: its menus, items, key
// equivalents and tags, which items can be chosen, the key equivalents
// typed into the game view, Hide and Show All, the About box, and the Game
// menu's items as the one owner of the window's keys.
#include "AppSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

struct ExpectedItem {
    const char *itsKey;  // empty for a separator
    const char *itsText;
    const char *itsCommand;
    const char *itsShortcut;
    int itsTag;
};

void ExpectItems(QMenu *aMenu, const std::vector<ExpectedItem> &anItems)
{
    QList<QAction *> theItems = aMenu->actions();
    ASSERT_EQ(theItems.size(), (qsizetype)anItems.size()) << qPrintable(aMenu->title());
    for (size_t i = 0; i < anItems.size(); i++) {
        const ExpectedItem &e = anItems[i];
        QAction *a = theItems[(qsizetype)i];
        if (*e.itsKey == 0) {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(a->objectName(), e.itsKey);
        EXPECT_EQ(a->text(), e.itsText);
        EXPECT_EQ(a->text(), Localized(QString(e.itsKey).toStdU16String().c_str()));
        EXPECT_EQ(a->property("command").toString(), e.itsCommand) << e.itsKey;
        EXPECT_EQ(a->shortcut(), QKeySequence(e.itsShortcut)) << e.itsKey;
        EXPECT_EQ(a->property("tag").toInt(), e.itsTag) << e.itsKey;
        EXPECT_EQ(a->menu(), nullptr);
    }
}

TEST_F(LaunchedGame, MenuBarHoldsTheApplicationGameAndHelpMenusInEnglish)
{
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"en");
    QMenuBar *theBar = itsDelegate->mainMenu();
    ASSERT_NE(theBar, nullptr);
    EXPECT_EQ(window()->menuBar(), theBar);
    EXPECT_EQ(theBar->objectName(), "main menu");
    EXPECT_TRUE(theBar->isVisible());

    QList<QAction *> theTitles = theBar->actions();
    ASSERT_EQ(theTitles.size(), 3);
    EXPECT_EQ(theTitles[0]->text(), "Kesmor");
    EXPECT_EQ(theTitles[1]->text(), "Game");
    EXPECT_EQ(theTitles[2]->text(), "Help");
    for (QAction *theTitle : theTitles) {
        ASSERT_NE(theTitle->menu(), nullptr);
        EXPECT_EQ(theTitle->menu()->title(), theTitle->text());
        EXPECT_TRUE(theTitle->shortcut().isEmpty());
        EXPECT_FALSE(theTitle->property("command").isValid());
    }

    ExpectItems(theTitles[0]->menu(),
        {{"About Kesmor", "About Kesmor", "orderFrontStandardAboutPanel", "", 0},
            {"", "", "", "", 0}, {"Sound Effects", "Sound Effects", "commandSoundEffects", "", 0},
            {"Colour-Blind Palette", "Colour-Blind Palette", "commandColourBlindPalette", "", 0},
            {"Gamepad Rumble", "Gamepad Rumble", "commandGamepadRumble", "", 0},
            {"", "", "", "", 0}, {"Hide Kesmor", "Hide Kesmor", "hide", "Ctrl+H", 0},
            {"Hide Others", "Hide Others", "hideOtherApplications", "Ctrl+Alt+H", 0},
            {"Show All", "Show All", "unhideAllApplications", "", 0}, {"", "", "", "", 0},
            {"Quit Kesmor", "Quit Kesmor", "terminate", "Ctrl+Q", 0}});
    ExpectItems(theTitles[1]->menu(),
        {{"NewMaze-Size2", "New 2×2×2×2 Maze", "resetMaze", "Ctrl+2", 2},
            {"NewMaze-Size3", "New 3×3×3×3 Maze", "resetMaze", "Ctrl+3", 3},
            {"NewMaze-Size4", "New 4×4×4×4 Maze", "resetMaze", "Ctrl+4", 4},
            {"Restart", "Restart", "restartMaze", "Ctrl+R", 0}, {"", "", "", "", 0},
            {"Undo", "Undo", "undoMove", "Ctrl+Z", 0},
            {"Redo", "Redo", "redoMove", "Ctrl+Shift+Z", 0}, {"Hint", "Hint", "showHint", "H", 0},
            {"Show Ball and Goal", "Show Ball and Goal", "showBallAndGoal", "Ctrl+L", 0},
            {"", "", "", "", 0}, {"Copy", "Copy", "commandCopyImage", "Ctrl+C", 0},
            {"Save Image…", "Save Image…", "commandSaveImage", "Ctrl+S", 0}, {"", "", "", "", 0},
            {"Full Screen", "Full Screen", "toggleFullScreen", "F11", 0}, {"", "", "", "", 0},
            {"Clear Best Times…", "Clear Best Times…", "clearBestTimes", "", 0}});
    ExpectItems(theTitles[2]->menu(),
        {{"Kesmor Help", "Kesmor Help", "commandHelp", "F1", 1},
            {"Contact", "Contact", "commandHelp", "", 2}, {"", "", "", "", 0},
            {"Translators", "Translators", "commandHelp", "", 3},
            {"NSF", "Acknowledgements", "commandHelp", "", 4}});
}

TEST_F(LaunchedGame, OpenMenusOfferEveryItemButHideOthers)
{
    for (const char *theMenu : {"Kesmor", "Help"}) {
        ASSERT_TRUE(OpenMenu(theMenu)) << theMenu;
        for (QAction *theItem : menuOf(theMenu)->actions()) {
            if (theItem->isSeparator())
                continue;
            QString theCommand = theItem->property("command").toString();
            bool theIsTheDelegates = theCommand == "commandHelp"
                || theCommand == "commandSoundEffects" || theCommand == "commandColourBlindPalette";
            // With no pad connected, the rumble's item waits for one too.
            const bool theWaits =
                theItem->objectName() == "Hide Others" || theItem->objectName() == "Gamepad Rumble";
            EXPECT_EQ(theItem->isEnabled(), !theWaits) << qPrintable(theItem->objectName());
            // The delegate answers for its help and settings items only; the
            // window's controller for none of the menus' items.
            EXPECT_EQ(itsDelegate->validateMenuItem(theItem), theIsTheDelegates);
            EXPECT_FALSE(controller()->validateMenuItem(theItem));
        }
        ASSERT_TRUE(Xdo({"key", "Escape"}));
        ASSERT_TRUE(
            ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

TEST_F(LaunchedGame, AHelpItemChosenWithTheMouseShowsItsPage)
{
    ASSERT_TRUE(OpenMenu("Help"));
    ASSERT_TRUE(ChooseItem("Help", "Contact"));
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return itsDelegate->helpWindow() != nullptr && itsDelegate->helpWindow()->isVisible();
    }));
    EXPECT_EQ(itsDelegate->helpWindow()->windowTitle(), "Contact");
    EXPECT_EQ(
        itsDelegate->helpView()->source().toLocalFile(), ResourcePath("Help/Contact-en.html"));
}

TEST_F(LaunchedGame, KeyEquivalentsTypedInTheGameViewHideAndShowAll)
{
    itsDelegate->commandHelp(itemOf("Help", "Kesmor Help"));
    QWidget *thePanel = itsDelegate->helpWindow();
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    ASSERT_TRUE(FocusGameView());
    ASSERT_TRUE(view()->isAnimationRunning());

    // Hide Others has nothing to do on this desktop: its key does nothing.
    ASSERT_TRUE(Xdo({"key", "ctrl+alt+h"}));
    ProcessEventsFor(300);
    EXPECT_FALSE(window()->isMinimized());
    EXPECT_TRUE(thePanel->isVisible());

    ASSERT_TRUE(Xdo({"key", "ctrl+h"}));
    EXPECT_TRUE(ProcessEventsUntil([this] { return window()->isMinimized(); }));
    EXPECT_FALSE(thePanel->isVisible());
    EXPECT_FALSE(view()->isAnimationRunning());

    itemOf("Kesmor", "Show All")->trigger();
    EXPECT_TRUE(ProcessEventsUntil([this] { return !window()->isMinimized(); }));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(thePanel->isVisible());
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
}

// The metainfo's copyright comment and homepage, as the About box must show them.
QString FromMetainfo(const QString &aPattern)
{
    QFile theFile(KESMOR_METAINFO);
    if (!theFile.open(QIODevice::ReadOnly))
        return QString();
    return QRegularExpression(aPattern).match(QString::fromUtf8(theFile.readAll())).captured(1);
}

TEST_F(LaunchedGame, AboutShowsTheProgramsNameVersionDescriptionCopyrightLicenceAndAddress)
{
    ASSERT_TRUE(OpenMenu("Kesmor"));
    ASSERT_TRUE(ChooseItem("Kesmor", "About Kesmor"));
    QMessageBox *theAbout = itsDelegate->aboutPanel();
    ASSERT_NE(theAbout, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([theAbout] { return theAbout->isVisible(); }));
    EXPECT_EQ(theAbout->windowTitle(), "About Kesmor");
    EXPECT_TRUE(theAbout->text().contains("Kesmor"));
    EXPECT_TRUE(theAbout->text().contains(KESMOR_VERSION));
    EXPECT_TRUE(theAbout->text().contains(KESMOR_DESCRIPTION));
    const QString theCopyright = FromMetainfo("<!-- (Copyright [^>]*) -->");
    const QString theHomepage = FromMetainfo("<url type=\"homepage\">([^<]*)</url>");
    ASSERT_TRUE(theCopyright.startsWith("Copyright 2026"));
    ASSERT_TRUE(theHomepage.startsWith("https://"));
    EXPECT_TRUE(theAbout->text().contains("<p>" + theCopyright + "</p>"));
    EXPECT_TRUE(theAbout->text().contains("GPL-3.0-or-later"));
    EXPECT_TRUE(theAbout->text().contains(Localized(u"AboutLicence").toHtmlEscaped()));
    // The address is a link that opens in the browser.
    EXPECT_TRUE(theAbout->text().contains(QString("<a href=\"%1\">%1</a>").arg(theHomepage)));
    EXPECT_TRUE(theAbout->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    EXPECT_FALSE(theAbout->isModal());  // the game goes on behind it
    theAbout->close();
}

// The Game menu's items carry every key the window's own shortcuts had (the
// desktop's keys for copy, save and full screen, all of them), and each key
// has one owner: no other action of the program answers it.
TEST_F(LaunchedGame, TheGameMenusItemsOwnTheWindowsKeys)
{
    const struct {
        const char *itsItem;
        QList<QKeySequence> itsKeys;
        const char *itsFirstKey;  // the one the menu shows
        Qt::ShortcutContext itsContext;
    } theCases[] = {
        {"NewMaze-Size2", {QKeySequence("Ctrl+2")}, "Ctrl+2", Qt::WindowShortcut},
        {"NewMaze-Size3", {QKeySequence("Ctrl+3")}, "Ctrl+3", Qt::WindowShortcut},
        {"NewMaze-Size4", {QKeySequence("Ctrl+4")}, "Ctrl+4", Qt::WindowShortcut},
        {"Copy", QKeySequence::keyBindings(QKeySequence::Copy), "Ctrl+C", Qt::ApplicationShortcut},
        {"Save Image…", QKeySequence::keyBindings(QKeySequence::Save), "Ctrl+S",
            Qt::ApplicationShortcut},
        {"Full Screen", KesmorWindowController::FullScreenKeys(), "F11", Qt::ApplicationShortcut},
        {"Restart", {QKeySequence("Ctrl+R")}, "Ctrl+R", Qt::WindowShortcut},
        {"Undo", KesmorWindowController::UndoKeys(), "Ctrl+Z", Qt::WindowShortcut},
        {"Redo", KesmorWindowController::RedoKeys(), "Ctrl+Shift+Z", Qt::WindowShortcut},
        {"Hint", {QKeySequence("H")}, "H", Qt::WindowShortcut},
        {"Show Ball and Goal", {QKeySequence("Ctrl+L")}, "Ctrl+L", Qt::WindowShortcut},
    };
    QList<QAction *> theOthers;
    for (QWidget *theWindow : QApplication::topLevelWidgets())
        theOthers += theWindow->findChildren<QAction *>();
    for (const auto &c : theCases) {
        QAction *theItem = itemOf("Game", c.itsItem);
        ASSERT_NE(theItem, nullptr) << c.itsItem;
        EXPECT_EQ(theItem->shortcuts(), c.itsKeys) << c.itsItem;
        EXPECT_EQ(theItem->shortcut(), QKeySequence(c.itsFirstKey)) << c.itsItem;
        EXPECT_EQ(theItem->shortcutContext(), c.itsContext) << c.itsItem;
        EXPECT_FALSE(itsDelegate->validateMenuItem(theItem)) << c.itsItem;
        for (QAction *theOther : theOthers) {
            if (theOther == theItem)
                continue;
            for (const QKeySequence &theKey : c.itsKeys) {
                EXPECT_FALSE(theOther->shortcuts().contains(theKey))
                    << c.itsItem << " shares " << qPrintable(theKey.toString()) << " with "
                    << qPrintable(theOther->objectName());
            }
        }
    }
    // The window keeps no shortcut of its own for a command the menu sends.
    for (QAction *theAction : window()->actions())
        EXPECT_FALSE(theAction->property("command").isValid())
            << qPrintable(theAction->objectName());
}

// A program with no pages of its own: one menu with Quit, and a help
// command that shows the panel but never a page.
TEST(GenericDelegate, OffersOnlyQuitAndNoHelpPage)
{
    std::unique_ptr<TarvexAppDelegate> theDelegate(new TarvexAppDelegate);
    ASSERT_TRUE(ProcessEventsUntil([&] { return theDelegate->hasFinishedLaunching(); }));
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(theDelegate->windowControllers().empty());

    QList<QAction *> theTitles = theDelegate->mainMenu()->actions();
    ASSERT_EQ(theTitles.size(), 1);
    QList<QAction *> theItems = theTitles[0]->menu()->actions();
    ASSERT_EQ(theItems.size(), 1);
    EXPECT_EQ(theItems[0]->text(), "Quit");
    EXPECT_EQ(theItems[0]->property("command"), "terminate");
    EXPECT_EQ(theItems[0]->shortcut(), QKeySequence("Ctrl+Q"));

    QAction theHelpItem;
    theHelpItem.setProperty("command", "commandHelp");
    theHelpItem.setProperty("tag", 1);
    EXPECT_TRUE(theDelegate->validateMenuItem(&theHelpItem));
    EXPECT_FALSE(theDelegate->validateMenuItem(theItems[0]));
    theDelegate->commandHelp(&theHelpItem);
    ASSERT_NE(theDelegate->helpWindow(), nullptr);
    EXPECT_TRUE(theDelegate->helpWindow()->isVisible());
    EXPECT_TRUE(theDelegate->helpView()->source().isEmpty());
    EXPECT_TRUE(theDelegate->helpWindow()->windowTitle().isEmpty());
}

}  // namespace
