// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar of the launched game in English: its menus, items, key
// equivalents and tags, which items can be chosen, the key equivalents
// typed into the game view, Hide and Show All, the About box, and the
// window's own shortcuts for the image commands.
#include "AppSupport.h"

#include <QMessageBox>

namespace {

// One row of an expected menu. An empty string or a tag of 0 means that the item has none.
struct ExpectedItem {
    const char *itsKey;  // empty for a separator
    const char *itsText;
    const char *itsCommand;
    const char *itsShortcut;
    int itsTag;
};

// Compares a menu with its rows position by position, so order counts as well as content. A failed
// ASSERT leaves only this function; the calling test goes on to its next menu.
void ExpectItems(QMenu *aMenu, const std::vector<ExpectedItem> &anItems)
{
    QList<QAction *> theItems = aMenu->actions();
    // Must be fatal: the loop indexes theItems by the row count.
    ASSERT_EQ(theItems.size(), (qsizetype)anItems.size()) << qPrintable(aMenu->title());
    for (size_t i = 0; i < anItems.size(); i++) {
        const ExpectedItem &e = anItems[i];
        QAction *a = theItems[(qsizetype)i];
        // Only the kind is checked for a separator; the other columns of its row are ignored.
        if (*e.itsKey == 0) {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(a->objectName(), e.itsKey);
        EXPECT_EQ(a->text(), e.itsText);
        // The text is checked against the literal and against the dictionary, so neither can
        // change alone. For the key "NSF" both must give "Acknowledgements".
        EXPECT_EQ(a->text(), Localized(QString(e.itsKey).toStdU16String().c_str()));
        EXPECT_EQ(a->property("command").toString(), e.itsCommand) << e.itsKey;
        EXPECT_EQ(a->shortcut(), QKeySequence(e.itsShortcut)) << e.itsKey;
        // A property that was never set reads as 0, so a row with tag 0 accepts an item without a
        // tag.
        EXPECT_EQ(a->property("tag").toInt(), e.itsTag) << e.itsKey;
        EXPECT_EQ(a->menu(), nullptr);
    }
}

TEST_F(LaunchedGame, MenuBarHoldsTheApplicationAndHelpMenusInEnglish)
{
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"en");
    QMenuBar *theBar = itsDelegate->mainMenu();
    ASSERT_NE(theBar, nullptr);
    EXPECT_EQ(window()->menuBar(), theBar);
    EXPECT_EQ(theBar->objectName(), "main menu");
    EXPECT_TRUE(theBar->isVisible());

    QList<QAction *> theTitles = theBar->actions();
    ASSERT_EQ(theTitles.size(), 2);
    EXPECT_EQ(theTitles[0]->text(), "Kesmor");
    EXPECT_EQ(theTitles[1]->text(), "Help");
    for (QAction *theTitle : theTitles) {
        ASSERT_NE(theTitle->menu(), nullptr);
        EXPECT_EQ(theTitle->menu()->title(), theTitle->text());
        EXPECT_TRUE(theTitle->shortcut().isEmpty());
        // An invalid variant means the property was never set: a title only opens its menu and
        // carries no command.
        EXPECT_FALSE(theTitle->property("command").isValid());
    }

    // Columns are key, text, command, shortcut and tag. Ten rows make seven items and three
    // separators.
    ExpectItems(theTitles[0]->menu(),
        {{"About Kesmor", "About Kesmor", "orderFrontStandardAboutPanel", "", 0},
            {"", "", "", "", 0}, {"Sound Effects", "Sound Effects", "commandSoundEffects", "", 0},
            {"Colour-Blind Palette", "Colour-Blind Palette", "commandColourBlindPalette", "", 0},
            {"", "", "", "", 0}, {"Hide Kesmor", "Hide Kesmor", "hide", "Ctrl+H", 0},
            {"Hide Others", "Hide Others", "hideOtherApplications", "Ctrl+Alt+H", 0},
            {"Show All", "Show All", "unhideAllApplications", "", 0}, {"", "", "", "", 0},
            {"Quit Kesmor", "Quit Kesmor", "terminate", "Ctrl+Q", 0}});
    // All four items share commandHelp, so the tag is what tells their pages apart.
    ExpectItems(theTitles[1]->menu(),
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
            // These three commands are the ones the delegate must accept. Items such as Quit are
            // enabled although both validators return false for them.
            bool theIsTheDelegates = theCommand == "commandHelp"
                || theCommand == "commandSoundEffects" || theCommand == "commandColourBlindPalette";
            EXPECT_EQ(theItem->isEnabled(), theItem->objectName() != "Hide Others")
                << qPrintable(theItem->objectName());
            // The delegate answers for its help and settings items only; the
            // window's controller for none of the menus' items.
            EXPECT_EQ(itsDelegate->validateMenuItem(theItem), theIsTheDelegates);
            EXPECT_FALSE(controller()->validateMenuItem(theItem));
        }
        // An open popup takes the keyboard and mouse, so the test waits until it has gone before
        // it opens the next menu.
        ASSERT_TRUE(Xdo({"key", "Escape"}));
        ASSERT_TRUE(
            ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

TEST_F(LaunchedGame, AHelpItemChosenWithTheMouseShowsItsPage)
{
    ASSERT_TRUE(OpenMenu("Help"));
    ASSERT_TRUE(ChooseItem("Help", "Contact"));
    // Both the panel's creation and its showing are waited for. The null check comes first because
    // there may be no panel yet.
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return itsDelegate->helpWindow() != nullptr && itsDelegate->helpWindow()->isVisible();
    }));
    EXPECT_EQ(itsDelegate->helpWindow()->windowTitle(), "Contact");
    EXPECT_EQ(
        itsDelegate->helpView()->source().toLocalFile(), ResourcePath("Help/Contact-en.html"));
}

TEST_F(LaunchedGame, KeyEquivalentsTypedInTheGameViewHideAndShowAll)
{
    // Opens a second window, so that hiding and showing can be checked on the panel as well as on
    // the game window.
    itsDelegate->commandHelp(itemOf("Help", "Kesmor Help"));
    QWidget *thePanel = itsDelegate->helpWindow();
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    ASSERT_TRUE(FocusGameView());
    // Without this, the later check that the animation has stopped could pass for a view that
    // never ran.
    ASSERT_TRUE(view()->isAnimationRunning());

    // Hide Others has nothing to do on this desktop: its key does nothing.
    ASSERT_TRUE(Xdo({"key", "ctrl+alt+h"}));
    // No event marks a key that does nothing, so a fixed time passes before the state is checked.
    ProcessEventsFor(300);
    EXPECT_FALSE(window()->isMinimized());
    EXPECT_TRUE(thePanel->isVisible());

    ASSERT_TRUE(Xdo({"key", "ctrl+h"}));
    // Hiding minimizes the game window but hides the panel outright, and it stops the animation.
    EXPECT_TRUE(ProcessEventsUntil([this] { return window()->isMinimized(); }));
    EXPECT_FALSE(thePanel->isVisible());
    EXPECT_FALSE(view()->isAnimationRunning());

    // Triggered directly because Show All has no key equivalent to type.
    itemOf("Kesmor", "Show All")->trigger();
    EXPECT_TRUE(ProcessEventsUntil([this] { return !window()->isMinimized(); }));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(thePanel->isVisible());
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
}

TEST_F(LaunchedGame, AboutShowsTheProgramsNameVersionAndDescription)
{
    // The menu has to be open before one of its items can be chosen.
    ASSERT_TRUE(OpenMenu("Kesmor"));
    ASSERT_TRUE(ChooseItem("Kesmor", "About Kesmor"));
    QMessageBox *theAbout = itsDelegate->aboutPanel();
    ASSERT_NE(theAbout, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([theAbout] { return theAbout->isVisible(); }));
    EXPECT_EQ(theAbout->windowTitle(), "About Kesmor");
    EXPECT_TRUE(theAbout->text().contains("Kesmor"));
    EXPECT_TRUE(theAbout->text().contains(KESMOR_VERSION));
    EXPECT_TRUE(theAbout->text().contains(KESMOR_DESCRIPTION));
    EXPECT_FALSE(theAbout->isModal());  // the game goes on behind it
    theAbout->close();
}

TEST_F(LaunchedGame, CopyAndSaveAreTheWindowsShortcutsAndNoMenuItems)
{
    for (QAction *theTitle : itsDelegate->mainMenu()->actions())
        for (QAction *theItem : theTitle->menu()->actions()) {
            // Separators are visited too; their unset property is an invalid variant, which
            // differs from any string.
            EXPECT_NE(theItem->property("command"), "commandCopyImage");
            EXPECT_NE(theItem->property("command"), "commandSaveImage");
        }
    struct {
        const char *itsCommand;
        QKeySequence itsKeys;
    } const theCases[] = {
        {"commandCopyImage", QKeySequence("Ctrl+C")}, {"commandSaveImage", QKeySequence("Ctrl+S")}};
    for (const auto &c : theCases) {
        // The shortcut actions are found by object name, which equals their command name.
        QAction *theShortcut = window()->findChild<QAction *>(c.itsCommand);
        ASSERT_NE(theShortcut, nullptr) << c.itsCommand;
        // Being a child of the window is not enough: Qt fires an action's shortcut only once the
        // action has been added to a widget.
        EXPECT_TRUE(window()->actions().contains(theShortcut));
        EXPECT_EQ(theShortcut->property("command"), c.itsCommand);
        // An action may hold several key sequences, so the expected one needs only to be among
        // them.
        EXPECT_TRUE(theShortcut->shortcuts().contains(c.itsKeys));
        EXPECT_TRUE(theShortcut->isEnabled());
        // The reverse of the menu items: here the controller answers and the delegate does not.
        EXPECT_TRUE(controller()->validateMenuItem(theShortcut));
        EXPECT_FALSE(itsDelegate->validateMenuItem(theShortcut));
    }
}

// A program with no pages of its own: one menu with Quit, and a help
// command that shows the panel but never a page.
TEST(GenericDelegate, OffersOnlyQuitAndNoHelpPage)
{
    // Uses the base delegate directly, without the LaunchedGame fixture, so no game window is
    // involved.
    std::unique_ptr<TarvexAppDelegate> theDelegate(new TarvexAppDelegate);
    // Launching finishes in the event loop, so events must run before the menu is read.
    ASSERT_TRUE(ProcessEventsUntil([&] { return theDelegate->hasFinishedLaunching(); }));
    // With Qt's default of true, closing the last window would itself end the program.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_TRUE(theDelegate->windowControllers().empty());

    QList<QAction *> theTitles = theDelegate->mainMenu()->actions();
    ASSERT_EQ(theTitles.size(), 1);
    QList<QAction *> theItems = theTitles[0]->menu()->actions();
    ASSERT_EQ(theItems.size(), 1);
    EXPECT_EQ(theItems[0]->text(), "Quit");
    EXPECT_EQ(theItems[0]->property("command"), "terminate");
    EXPECT_EQ(theItems[0]->shortcut(), QKeySequence("Ctrl+Q"));

    // Belongs to no menu: the delegate is given just the command and tag properties to go by.
    QAction theHelpItem;
    theHelpItem.setProperty("command", "commandHelp");
    theHelpItem.setProperty("tag", 1);
    EXPECT_TRUE(theDelegate->validateMenuItem(&theHelpItem));
    EXPECT_FALSE(theDelegate->validateMenuItem(theItems[0]));
    theDelegate->commandHelp(&theHelpItem);
    ASSERT_NE(theDelegate->helpWindow(), nullptr);
    EXPECT_TRUE(theDelegate->helpWindow()->isVisible());
    // The panel opens all the same, but with tag 1 and no page to match it, both source and title
    // stay empty.
    EXPECT_TRUE(theDelegate->helpView()->source().isEmpty());
    EXPECT_TRUE(theDelegate->helpWindow()->windowTitle().isEmpty());
}

}  // namespace
