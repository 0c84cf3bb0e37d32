// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar of the launched game in English: its menus, items, key
// equivalents and who acts on each, which items can be chosen, the key equivalents
// typed into the game view, Hide and Show All, the About box, and the Game
// menu's items as the one owner of the window's keys.
#include "AppSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Who acts when an item is chosen.
enum class ActsOn { Nothing, Delegate, Window };

// One expected row of a menu. An empty itsShortcut makes an empty QKeySequence, which equals the
// shortcut of an item that has none.
struct ExpectedItem {
    const char *itsKey;  // empty for a separator
    const char *itsText;
    ActsOn itsActsOn;
    const char *itsShortcut;
};

// Compares a menu with its table position by position, so the order of items and separators counts
// too. A failed ASSERT leaves only this helper; the calling test goes on to its next menu.
void ExpectItems(
    QMenu *aMenu, TarvexWindowController *aController, const std::vector<ExpectedItem> &anItems)
{
    QList<QAction *> theItems = aMenu->actions();
    // The loop indexes the menu by the table's positions, so a different length has to end the
    // comparison here.
    ASSERT_EQ(theItems.size(), (qsizetype)anItems.size()) << qPrintable(aMenu->title());
    for (size_t i = 0; i < anItems.size(); i++) {
        const ExpectedItem &e = anItems[i];
        QAction *a = theItems[(qsizetype)i];
        // An empty key marks a separator; the other columns of such a row are not read.
        if (*e.itsKey == 0) {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(a->objectName(), e.itsKey);
        EXPECT_EQ(a->text(), e.itsText);
        // The two text checks differ: the literal fixes the English wording, this one ties it to
        // the dictionary entry of the same key. For the key NSF both must give Acknowledgements.
        EXPECT_EQ(a->text(), Localized(QString(e.itsKey).toStdU16String().c_str()));
        EXPECT_EQ(a->shortcut(), QKeySequence(e.itsShortcut)) << e.itsKey;
        EXPECT_EQ(a->menu(), nullptr);
        // A window's item acts through the window controller's own command.
        TarvexCommand *theItem = qobject_cast<TarvexCommand *>(a);
        ASSERT_NE(theItem, nullptr) << e.itsKey;
        EXPECT_TRUE(theItem->isConnected()) << e.itsKey;
        auto *theWindowItem = qobject_cast<TarvexWindowCommandItem *>(a);
        // This holds in both directions: a row marked Window must be a window item, and a row
        // marked Delegate must not be one.
        EXPECT_EQ(theWindowItem != nullptr, e.itsActsOn == ActsOn::Window) << e.itsKey;
        if (theWindowItem != nullptr) {
            // A window item is connected itself, but it does its work through a command looked up
            // for the given controller. That command must exist and be connected as well, or
            // choosing the item would do nothing.
            TarvexCommand *theCommand = theWindowItem->commandOf(aController);
            ASSERT_NE(theCommand, nullptr) << e.itsKey;
            EXPECT_TRUE(theCommand->isConnected()) << e.itsKey;
        }
    }
}

TEST_F(LaunchedGame, MenuBarHoldsTheApplicationGameAndHelpMenusInEnglish)
{
    // Wrapped in a string because comparing two char16_t pointers would compare addresses, not
    // text.
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"en");
    QMenuBar *theBar = itsDelegate->mainMenu();
    ASSERT_NE(theBar, nullptr);
    // The delegate's bar must be the very one the window shows, or the checks below would examine
    // a menu the user does not see.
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
        // A title only opens its menu, so it has neither a key nor a command.
        EXPECT_FALSE(theTitle->property("command").isValid());
    }

    const ActsOn D = ActsOn::Delegate, W = ActsOn::Window, None = ActsOn::Nothing;
    ExpectItems(theTitles[0]->menu(), controller(),
        {{"About Kesmor", "About Kesmor", D, ""}, {"", "", None, ""},
            {"Sound Effects", "Sound Effects", D, ""},
            {"Colour-Blind Palette", "Colour-Blind Palette", D, ""},
            {"Gamepad Rumble", "Gamepad Rumble", D, ""}, {"", "", None, ""},
            {"Hide Kesmor", "Hide Kesmor", D, "Ctrl+H"},
            {"Hide Others", "Hide Others", D, "Ctrl+Alt+H"}, {"Show All", "Show All", D, ""},
            {"", "", None, ""}, {"Quit Kesmor", "Quit Kesmor", D, "Ctrl+Q"}});
    // Apart from the separators, all rows here act on the window, so ExpectItems asks each item
    // for its command on controller().
    ExpectItems(theTitles[1]->menu(), controller(),
        {{"NewMaze-Size2", "New 2×2×2×2 Maze", W, "Ctrl+2"},
            {"NewMaze-Size3", "New 3×3×3×3 Maze", W, "Ctrl+3"},
            {"NewMaze-Size4", "New 4×4×4×4 Maze", W, "Ctrl+4"}, {"Restart", "Restart", W, "Ctrl+R"},
            {"", "", None, ""}, {"Undo", "Undo", W, "Ctrl+Z"}, {"Redo", "Redo", W, "Ctrl+Shift+Z"},
            {"Hint", "Hint", W, "H"}, {"Show Ball and Goal", "Show Ball and Goal", W, "Ctrl+L"},
            {"", "", None, ""}, {"Copy", "Copy", W, "Ctrl+C"},
            {"Save Image…", "Save Image…", W, "Ctrl+S"}, {"", "", None, ""},
            {"Full Screen", "Full Screen", W, "F11"}, {"", "", None, ""},
            {"Clear Best Times…", "Clear Best Times…", W, ""}});
    ExpectItems(theTitles[2]->menu(), controller(),
        {{"Kesmor Help", "Kesmor Help", D, "F1"}, {"Contact", "Contact", D, ""}, {"", "", None, ""},
            {"Translators", "Translators", D, ""}, {"NSF", "Acknowledgements", D, ""}});
}

// The enabled state is read while each menu is open, as the user would see it.
TEST_F(LaunchedGame, OpenMenusOfferEveryItemButHideOthers)
{
    for (const char *theMenu : {"Kesmor", "Help"}) {
        ASSERT_TRUE(OpenMenu(theMenu)) << theMenu;
        for (QAction *theItem : menuOf(theMenu)->actions()) {
            if (theItem->isSeparator())
                continue;
            // With no pad connected, the rumble's item waits for one too.
            const bool theWaits =
                theItem->objectName() == "Hide Others" || theItem->objectName() == "Gamepad Rumble";
            // For Hide Others theWaits is true, so the item must be disabled; for Show All it is
            // false, so the item must be enabled.
            EXPECT_EQ(theItem->isEnabled(), !theWaits) << qPrintable(theItem->objectName());
        }
        ASSERT_TRUE(Xdo({"key", "Escape"}));
        // The popup closes through the event loop. The next menu is opened only once no popup is
        // left to take its input.
        ASSERT_TRUE(
            ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

TEST_F(LaunchedGame, AHelpItemChosenWithTheMouseShowsItsPage)
{
    ASSERT_TRUE(OpenMenu("Help"));
    ASSERT_TRUE(ChooseItem("Help", "Contact"));
    // The help window may not exist yet when polling starts, so the pointer is tested before its
    // visibility.
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return itsDelegate->helpWindow() != nullptr && itsDelegate->helpWindow()->isVisible();
    }));
    EXPECT_EQ(itsDelegate->helpWindow()->windowTitle(), "Contact");
    EXPECT_EQ(
        itsDelegate->helpView()->source().toLocalFile(), ResourcePath("Help/Contact-en.html"));
}

TEST_F(LaunchedGame, KeyEquivalentsTypedInTheGameViewHideAndShowAll)
{
    itemOf("Help", "Kesmor Help")->trigger();
    QWidget *thePanel = itsDelegate->helpWindow();
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    // Typed keys go to whatever has the focus, and the help panel has just been shown, so the game
    // view must take the focus back first.
    ASSERT_TRUE(FocusGameView());
    // The animation has to be running now, or finding it stopped after the hide would prove
    // nothing.
    ASSERT_TRUE(view()->isAnimationRunning());

    // Hide Others has nothing to do on this desktop: its key does nothing.
    ASSERT_TRUE(Xdo({"key", "ctrl+alt+h"}));
    // Nothing signals that a key was ignored, so the test allows 300 ms for a wrong reaction to
    // appear before it looks.
    ProcessEventsFor(300);
    EXPECT_FALSE(window()->isMinimized());
    EXPECT_TRUE(thePanel->isVisible());

    ASSERT_TRUE(Xdo({"key", "ctrl+h"}));
    EXPECT_TRUE(ProcessEventsUntil([this] { return window()->isMinimized(); }));
    // Only the minimizing is waited for. The panel must be hidden and the animation stopped by the
    // time the window reports it.
    EXPECT_FALSE(thePanel->isVisible());
    EXPECT_FALSE(view()->isAnimationRunning());

    // Show All has no key equivalent, so its action is triggered directly.
    itemOf("Kesmor", "Show All")->trigger();
    EXPECT_TRUE(ProcessEventsUntil([this] { return !window()->isMinimized(); }));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(thePanel->isVisible());
    // The animation may start again later than the window is restored, so it is waited for
    // separately.
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
}

// The metainfo's copyright comment and homepage, as the About box must show them.
QString FromMetainfo(const QString &aPattern)
{
    QFile theFile(KESMOR_METAINFO);
    // An unreadable file gives a null string, and a pattern without a match gives an empty one;
    // the caller has to rule out both.
    if (!theFile.open(QIODevice::ReadOnly))
        return QString();
    return QRegularExpression(aPattern).match(QString::fromUtf8(theFile.readAll())).captured(1);
}

TEST_F(LaunchedGame, AboutShowsTheProgramsNameVersionDescriptionCopyrightLicenceAndAddress)
{
    ASSERT_TRUE(OpenMenu("Kesmor"));
    ASSERT_TRUE(ChooseItem("Kesmor", "About Kesmor"));
    QMessageBox *theAbout = itsDelegate->aboutPanel();
    // Checked before the wait, whose lambda uses the pointer.
    ASSERT_NE(theAbout, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([theAbout] { return theAbout->isVisible(); }));
    EXPECT_EQ(theAbout->windowTitle(), "About Kesmor");
    EXPECT_TRUE(theAbout->text().contains("Kesmor"));
    EXPECT_TRUE(theAbout->text().contains(KESMOR_VERSION));
    EXPECT_TRUE(theAbout->text().contains(KESMOR_DESCRIPTION));
    const QString theCopyright = FromMetainfo("<!-- (Copyright [^>]*) -->");
    const QString theHomepage = FromMetainfo("<url type=\"homepage\">([^<]*)</url>");
    // These two checks stop the test when FromMetainfo found nothing, so the box is not compared
    // with empty values.
    ASSERT_TRUE(theCopyright.startsWith("Copyright 2026"));
    ASSERT_TRUE(theHomepage.startsWith("https://"));
    EXPECT_TRUE(theAbout->text().contains("<p>" + theCopyright + "</p>"));
    EXPECT_TRUE(theAbout->text().contains("GPL-3.0-or-later"));
    // The box's text is HTML, so the licence sentence must appear there in its escaped form.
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
    // itsKeys is the complete list in its order, since comparing lists compares order too;
    // shortcut() gives the first of them. Keys with the application context answer in any window
    // of the program, those with the window context only while their own window is active.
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
    // The window controller's commands among them, which the items reach.
    QList<QAction *> theOthers = controller()->findChildren<QAction *>();
    // findChildren searches the whole tree below each window, so the menu items turn up here too.
    // The controller's commands are gathered separately because they are found through the
    // controller.
    for (QWidget *theWindow : QApplication::topLevelWidgets())
        theOthers += theWindow->findChildren<QAction *>();
    for (const auto &c : theCases) {
        QAction *theItem = itemOf("Game", c.itsItem);
        ASSERT_NE(theItem, nullptr) << c.itsItem;
        EXPECT_EQ(theItem->shortcuts(), c.itsKeys) << c.itsItem;
        EXPECT_EQ(theItem->shortcut(), QKeySequence(c.itsFirstKey)) << c.itsItem;
        EXPECT_EQ(theItem->shortcutContext(), c.itsContext) << c.itsItem;
        for (QAction *theOther : theOthers) {
            // The item is itself among the collected actions and naturally has its own keys.
            if (theOther == theItem)
                continue;
            // All the keys are tried, not just the one the menu shows: a clash on a second binding
            // would make that key ambiguous, and Qt would then trigger neither action normally.
            for (const QKeySequence &theKey : c.itsKeys) {
                EXPECT_FALSE(theOther->shortcuts().contains(theKey))
                    << c.itsItem << " shares " << qPrintable(theKey.toString()) << " with "
                    << qPrintable(theOther->objectName());
            }
        }
    }
    // The window keeps none of the commands the menu reaches as its own shortcut.
    for (QAction *theAction : window()->actions())
        EXPECT_EQ(qobject_cast<TarvexCommand *>(theAction), nullptr)
            << qPrintable(theAction->objectName());
}

// A program with no pages of its own: one menu with Quit, and a help
// command that shows the panel but never a page.
TEST(GenericDelegate, OffersOnlyQuitAndNoHelpPage)
{
    // The base delegate is created directly, without the LaunchedGame fixture, so what is seen
    // here is its own behaviour without the game's additions.
    std::unique_ptr<TarvexAppDelegate> theDelegate(new TarvexAppDelegate);
    // Launching finishes in the event loop, not in the constructor, so the menus are examined only
    // after this wait.
    ASSERT_TRUE(ProcessEventsUntil([&] { return theDelegate->hasFinishedLaunching(); }));
    // Closing the last window must not end the program by itself; Qt's default would.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(theDelegate->windowControllers().empty());

    QList<QAction *> theTitles = theDelegate->mainMenu()->actions();
    ASSERT_EQ(theTitles.size(), 1);
    QList<QAction *> theItems = theTitles[0]->menu()->actions();
    ASSERT_EQ(theItems.size(), 1);
    EXPECT_EQ(theItems[0]->text(), "Quit");
    EXPECT_EQ(theItems[0]->shortcut(), QKeySequence("Ctrl+Q"));
    TarvexCommand *theQuit = qobject_cast<TarvexCommand *>(theItems[0]);
    ASSERT_NE(theQuit, nullptr);
    EXPECT_TRUE(theQuit->isConnected());
    EXPECT_TRUE(theQuit->isEnabled());

    EXPECT_TRUE(theDelegate->helpPages().empty());
    // With an empty page list the command still creates and shows the panel, but the current page
    // stays null, and the source and the title stay empty.
    theDelegate->commandHelp(0);
    ASSERT_NE(theDelegate->helpWindow(), nullptr);
    EXPECT_EQ(theDelegate->helpPage(), nullptr);
    EXPECT_TRUE(theDelegate->helpWindow()->isVisible());
    EXPECT_TRUE(theDelegate->helpView()->source().isEmpty());
    EXPECT_TRUE(theDelegate->helpWindow()->windowTitle().isEmpty());
}

}  // namespace
