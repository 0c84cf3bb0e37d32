// SPDX-License-Identifier: GPL-3.0-or-later
// The help panel of the launched game: the file each help item opens in
// every shipped language, the panel's title and place, a tag beyond the
// page table, and the pages themselves as the panel's browser reads them.
#include "AppSupport.h"

#include "FifoReaders.h"
#include "TarvexHelpBrowser.h"
#include "TarvexLanguageQt.h"
#include "TemporaryResources.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>

#include <filesystem>
#include <fstream>

namespace {

// The titles serve twice: itemOf finds the menu item by them, and Localized turns them into the
// panel title a test expects. The two files under Thanks carry no %1, so one page serves all
// languages there.
const struct {
    const char *itsItem;
    const char *itsFile;  // %1 stands for the language
} kHelpItems[] = {
    {"Kesmor Help", "Help/KesmorHelp-%1.html"},
    {"Contact", "Help/Contact-%1.html"},
    {"Translators", "Thanks/Translators.html"},
    {"NSF", "Thanks/NSF.html"},
};

// Plain replacement leaves a path without %1 as it is, where QString::arg would print a warning
// about the missing marker. "Help/Contact-%1.html" with "de" gives Help/Contact-de.html in the
// resource folder, and "Thanks/NSF.html" stays the same whatever the language.
QString PathOfItem(const char *aFile, const QString &aLanguage)
{
    return ResourcePath(QString(aFile).replace("%1", aLanguage));
}

// Asks the delegate for the panel and its browser at each call and keeps no pointer, so a test
// sees the state of that moment. The panel can still be null before a first item is chosen, which
// is why some tests check for that before they use it.
class HelpPanel : public LaunchedGame {
protected:
    void TearDown() override
    {
        // The current language belongs to the whole process, not to the launched game. It is put
        // back here and not at the end of a test, because a failed ASSERT leaves the test body
        // early but TearDown still runs.
        SetCurrentLanguage(u"en");
        LaunchedGame::TearDown();
    }
    QWidget *panel() const { return itsDelegate->helpWindow(); }
    // The browser holds a file URL; as a local path it can be compared with what PathOfItem
    // returns.
    QString shownFile() const { return itsDelegate->helpView()->source().toLocalFile(); }
};

TEST_F(HelpPanel, EachItemOpensItsFileForTheCurrentLanguage)
{
    QStringList theLanguages = GetShippedLanguages();
    // With a single language the loop below could not show that the pages and titles follow a
    // change of language.
    ASSERT_GE(theLanguages.size(), 2);
    for (const QString &theLanguage : theLanguages) {
        // The language changes while the game runs, with no new launch, so the panel has to look
        // up page and title afresh for each item chosen.
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        for (const auto &theItem : kHelpItems) {
            itemOf("Help", theItem.itsItem)->trigger();
            // ASSERT and not EXPECT, since the lines after it use the panel and its browser.
            ASSERT_NE(panel(), nullptr);
            QString theFile = PathOfItem(theItem.itsFile, theLanguage);
            EXPECT_EQ(shownFile(), theFile);
            EXPECT_TRUE(QFileInfo::exists(theFile)) << qPrintable(theFile);
            // A file can exist and still be refused by the browser, which then shows an empty
            // page. Only the text on show proves that it was read.
            EXPECT_FALSE(itsDelegate->helpView()->toPlainText().trimmed().isEmpty())
                << qPrintable(theFile);
            // The panel's title follows the language; the menu keeps the launch's.
            EXPECT_EQ(panel()->windowTitle(),
                Localized(QString(theItem.itsItem).toStdU16String().c_str()));
            EXPECT_TRUE(panel()->isVisible());
        }
    }
}

// With no room beside the window, as when the window fills the screen's width.
TEST_F(HelpPanel, ComesUpSixteenPointsInsideTheLowerRightCornerAndStaysThere)
{
    QRect theScreen = window()->screen()->availableGeometry();
    // Only the left edge and the width change. The window keeps its own top and height, so the
    // panel still has room above the lower corner.
    QRect theWide(theScreen.x(), window()->y(), theScreen.width(), window()->height());
    window()->setGeometry(theWide);
    // The window system applies a new geometry some time after the request, so the test waits
    // until it is reported back. Frame and requested rectangle can only be equal for a window that
    // has no border or title bar around its contents.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window()->frameGeometry() == theWide; }));
    QWidget *theContent = window()->contentView();
    // The panel's geometry is in screen coordinates, so the content area is mapped to them too
    // before the two are compared.
    QRect theArea(theContent->mapToGlobal(QPoint(0, 0)), theContent->size());
    itemOf("Help", "Kesmor Help")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));

    QRect thePanel = panel()->geometry();
    EXPECT_EQ(thePanel.size(), QSize(320, 436));
    // QRect::right() and bottom() name the last column and row inside the rectangle. If the area
    // ends at column 1919, the panel ends at 1903, and columns 1904 to 1919 are the sixteen left
    // free.
    EXPECT_EQ(thePanel.right(), theArea.right() - 16);
    EXPECT_EQ(thePanel.bottom(), theArea.bottom() - 16);
    EXPECT_EQ(panel()->windowTitle(), "Kesmor Help");
    EXPECT_EQ(panel()->windowType(), Qt::Tool);
    // It does not take the keyboard from the game.
    EXPECT_EQ(QApplication::activeWindow(), window());

    // thePanel was read before this move. The comparison at the end therefore fails both if the
    // panel follows the window and if the second item places the panel anew.
    window()->move(window()->pos() + QPoint(-40, 30));
    // Nothing is meant to happen here, so there is no condition to wait for. A fixed time gives a
    // wrong move the chance to show.
    ProcessEventsFor(200);
    itemOf("Help", "Contact")->trigger();
    ProcessEventsFor(200);
    EXPECT_EQ(panel()->geometry(), thePanel);
}

// A case puts the window against one edge of the screen, and its width decides how much room is
// left on the other side. With 336 points or more the panel is expected beside the window, with
// less inside it.
struct PanelPlaceCase {
    const char *itsName;
    int itsWindowWidth;
    bool itsAtTheRightEdge;  // else at the left edge of the screen
    int itsSide;  // +1 right of the window, -1 left of it, 0 inside it
};

// GoogleTest finds this function through the type of its argument. Without it a failing case would
// be listed as the raw bytes of the struct.
void PrintTo(const PanelPlaceCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

// HelpPanel is a plain fixture, so the parameter comes in through WithParamInterface. The launch
// and the reset of the language stay those of HelpPanel.
class HelpPanelPlace : public HelpPanel, public ::testing::WithParamInterface<PanelPlaceCase> { };

TEST_P(HelpPanelPlace, IsBesideTheWindowWhenTheScreenHasRoomThere)
{
    const PanelPlaceCase &c = GetParam();
    const QRect theScreen = window()->screen()->availableGeometry();
    // The left edge is only a placeholder until moveLeft sets it. A height of 700 leaves room for
    // the panel's 436 points and the 16 below them.
    QRect theWindow(0, theScreen.y() + 40, c.itsWindowWidth, 700);
    // right() is the last column inside the screen, so the first one beyond it is right() + 1. On
    // a screen of columns 0 to 1919, a window 1000 wide starts at 920 and ends exactly at 1919.
    theWindow.moveLeft(
        c.itsAtTheRightEdge ? theScreen.right() + 1 - c.itsWindowWidth : theScreen.x());
    window()->setGeometry(theWindow);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window()->frameGeometry() == theWindow; }));

    itemOf("Help", "Kesmor Help")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));
    const QRect thePanel = panel()->geometry();
    QWidget *theContent = window()->contentView();
    const QRect theArea(theContent->mapToGlobal(QPoint(0, 0)), theContent->size());
    EXPECT_EQ(thePanel.size(), QSize(320, 436));
    EXPECT_TRUE(theScreen.contains(thePanel)) << thePanel.x() << "," << thePanel.y();
    // The vertical place is the same in all the cases: measured from the window's content area,
    // whether the panel stands beside the window or inside it.
    EXPECT_EQ(thePanel.bottom(), theArea.bottom() - 16);
    // On a screen of columns 0 to 1919, a window 1584 wide at the left ends at 1583, so the panel
    // takes 1600 to 1919 and just fits. One point wider and it would need column 1920, so it goes
    // inside. For a window starting at 920 the panel ends at 903, which leaves 904 to 919 free.
    if (c.itsSide > 0)
        EXPECT_EQ(thePanel.left(), theWindow.right() + 1 + 16);
    else if (c.itsSide < 0)
        EXPECT_EQ(thePanel.right(), theWindow.left() - 1 - 16);
    else
        EXPECT_EQ(thePanel.right(), theArea.right() - 16);
    // Beside the window it covers none of the control panel's buttons.
    for (int i = 0; i < 3 && c.itsSide != 0; i++) {
        // The loop's condition skips this check when the panel is expected inside the window,
        // where it may well lie over a button.
        QPushButton *theButton = controller()->resetButton(i);
        ASSERT_NE(theButton, nullptr);
        // A widget's own position is relative to its parent. Mapped to the screen, the button's
        // rectangle can be intersected with the panel's.
        QRect theButtonArea(theButton->mapToGlobal(QPoint(0, 0)), theButton->size());
        EXPECT_FALSE(thePanel.intersects(theButtonArea)) << i;
    }
}

// The screen is 1920 points wide; the panel needs 16 + 320 beside the window.
INSTANTIATE_TEST_SUITE_P(Places, HelpPanelPlace,
    ::testing::Values(PanelPlaceCase {"RoomOnTheRight", 1000, false, +1},
        PanelPlaceCase {"JustRoomOnTheRight", 1920 - 336, false, +1},
        PanelPlaceCase {"RoomOnlyOnTheLeft", 1000, true, -1},
        PanelPlaceCase {"NoRoomOnEitherSide", 1920 - 335, false, 0}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

TEST_F(HelpPanel, EscapeClosesItOnceItHasTheKeyboard)
{
    itemOf("Help", "Kesmor Help")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));
    // The panel comes up without taking the keyboard, so it has to be activated first. Without
    // this, and the wait after it, Escape would go to the game's window.
    panel()->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([this] { return QApplication::activeWindow() == panel(); }));
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    EXPECT_TRUE(ProcessEventsUntil([this] { return !panel()->isVisible(); }));
    // The key must act on the panel alone and leave the game's window open.
    EXPECT_TRUE(window()->isVisible());
    // The next item shows it again.
    itemOf("Help", "Contact")->trigger();
    EXPECT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));
}

TEST_F(HelpPanel, ClosingItHidesItAndTheNextItemShowsItAgain)
{
    itemOf("Help", "Translators")->trigger();
    // Kept across the close, so that the test can tell below whether the same widget comes back or
    // a new one was made.
    QWidget *thePanel = panel();
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    SendCloseRequest(thePanel);
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return !thePanel->isVisible(); }));
    itemOf("Help", "Kesmor Help")->trigger();
    // Closing only hides the panel. The lambdas around this line rely on that too, since they go
    // on using the old pointer after the close request.
    EXPECT_EQ(panel(), thePanel);
    EXPECT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));
    // The panel comes back with the page of the item just chosen, not with the Translators page it
    // had when it was closed.
    EXPECT_EQ(shownFile(), PathOfItem("Help/KesmorHelp-%1.html", "en"));
}

TEST_F(HelpPanel, APageBeyondTheTableKeepsPageAndTitleButBringsThePanelToTheFront)
{
    itemOf("Help", "Contact")->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel()->isVisible(); }));
    const HelpPageInfo *theContact = itsDelegate->helpPage();
    // helpPage() points into the delegate's own table, so the addresses can be compared. Contact
    // is the second entry, index 1. The loop below uses the same pointer to show that a bad number
    // leaves the current page alone.
    ASSERT_EQ(theContact, &itsDelegate->helpPages()[1]);
    // Qt has no call that tells which of two windows lies above the other, so the stacking is
    // looked up by the windows' X ids.
    const xcb_window_t thePanel = (xcb_window_t)panel()->winId(),
                       theGame = (xcb_window_t)window()->winId();

    const size_t theEnd = itsDelegate->helpPages().size();
    // The first index past the table, one well beyond it, and the largest value there is. The last
    // would wrap round to 0 if a bounds check added one to it before comparing.
    for (size_t thePage : {theEnd, theEnd + 94, SIZE_MAX}) {
        // The game has to be on top, and seen to be, before the command runs. Otherwise a panel
        // that was in front from the start would pass without having been raised.
        window()->raise();
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return StackingIndex(theGame) > StackingIndex(thePanel); }));
        // The command is called directly, since the test needs to choose the page number itself.
        itsDelegate->commandHelp(thePage);
        EXPECT_EQ(itsDelegate->helpPage(), theContact);
        EXPECT_EQ(shownFile(), PathOfItem("Help/Contact-%1.html", "en"));
        EXPECT_EQ(panel()->windowTitle(), "Contact");
        EXPECT_TRUE(ProcessEventsUntil([&] {
            return StackingIndex(thePanel) > StackingIndex(theGame);
        })) << thePage;
    }
    // Also a hidden panel.
    panel()->close();
    // The panel was closed just before, so a number without a page must still show it again, with
    // the page and title it had.
    itsDelegate->commandHelp(theEnd);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->windowTitle(), "Contact");
}

// Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does so
// here, so a plain open in the game would hang it. The cases put the FIFO in place of the page
// itself, its style sheet or one of its pictures.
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
    // The order matters: copy the resources, put the FIFO in, then launch. The game must find the
    // changed folder when it starts, and the copy has to be finished before one of its files is
    // exchanged.
    void SetUp() override
    {
        ASSERT_TRUE(itsResources.builtResources().has_value());
        std::filesystem::copy(*itsResources.builtResources(), itsResources.root(),
            std::filesystem::copy_options::recursive);
        ASSERT_TRUE(MakeFifo(fifo()));
        HelpPanel::SetUp();
    }
    // Built from the parameter for each call, so that SetUp and the watched call in the test speak
    // of the same path.
    std::filesystem::path fifo() const { return itsResources.root() / GetParam().itsFifo; }

    // A member and not a local of SetUp, because the game reads from this folder for as long as
    // the test runs. It is destroyed with the fixture, after TearDown.
    TemporaryResources itsResources;
};

TEST_P(FifoInPlaceOfAHelpFile, IsRefusedAtOnceAndThePanelStillComesUp)
{
    // EXPECT lets the test go on after a hang, so that the state of the panel is reported as well.
    EXPECT_TRUE(ReturnsWithoutWaitingOnFifos({fifo()}, [this] {
        itemOf("Help", GetParam().itsItem)->trigger();
        ProcessEventsFor(200);  // the browser lays the page out and loads its images
    })) << "hung on the FIFO";
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(
        panel()->windowTitle(), Localized(QString(GetParam().itsItem).toStdU16String().c_str()));
    // One comparison covers both outcomes. With the page itself replaced the text must be empty.
    // With only the style sheet or a picture replaced, the words must still be there.
    EXPECT_EQ(itsDelegate->helpView()->toPlainText().trimmed().isEmpty(), !GetParam().itsPageShows);
}

// The NSF page lies in Thanks but the FIFO takes the place of Help/help.css, so that case covers a
// style sheet reached from another folder.
INSTANTIATE_TEST_SUITE_P(Files, FifoInPlaceOfAHelpFile,
    ::testing::Values(HelpFifoCase {"Page", "Help/KesmorHelp-en.html", "Kesmor Help", false},
        HelpFifoCase {"StyleSheet", "Help/help.css", "Kesmor Help", true},
        HelpFifoCase {"StyleSheetOfAnotherFolder", "Help/help.css", "NSF", true},
        HelpFifoCase {"Image", "Help/Images/shear.png", "Kesmor Help", true}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

// The game launched on a copy of its resources with a huge file in place of
// its main page: a paragraph, then a sparse tail, so that making it costs nothing.
class HugeHelpPage : public HelpPanel {
protected:
    // As with the FIFO, the file is changed after the copy and before the launch, so the game
    // starts with the huge page already in place.
    void SetUp() override
    {
        ASSERT_TRUE(itsResources.builtResources().has_value());
        std::filesystem::copy(*itsResources.builtResources(), itsResources.root(),
            std::filesystem::copy_options::recursive);
        std::filesystem::path thePage = itsResources.root() / "Help/KesmorHelp-en.html";
        // The stream is a temporary, closed at the end of this statement. The paragraph is
        // therefore on disk before resize_file changes the size; a stream still open could write
        // its text later.
        std::ofstream(thePage, std::ios::binary) << "<html><body><p>Huge</p>";
        // 50 << 20 is 52,428,800 bytes, and the added part reads as zeros. Since the file begins
        // with a real paragraph, a browser that read only its start would show "Huge", and the
        // check for an empty page would catch it.
        std::filesystem::resize_file(thePage, 50 << 20);
        HelpPanel::SetUp();
    }

    // Declared here for the same reason as in the FIFO fixture: the folder has to last as long as
    // the game.
    TemporaryResources itsResources;
};

TEST_F(HugeHelpPage, IsRefusedAsAnUnreadableOneAndTheGameAnswersAtOnce)
{
    ASSERT_TRUE(Xdo({"key", "F1"}));
    // F1 is handled some time after the key is sent, and until then there may be no panel at all.
    // The null check has to come before isVisible.
    ASSERT_TRUE(ProcessEventsUntil([this] { return panel() != nullptr && panel()->isVisible(); }));
    EXPECT_EQ(panel()->windowTitle(), Localized(u"Kesmor Help"));
    EXPECT_TRUE(itsDelegate->helpView()->toPlainText().trimmed().isEmpty());
    // The other pages still show.
    itemOf("Help", "Contact")->trigger();
    // Refusing one page must not leave the browser empty for the next.
    EXPECT_FALSE(itsDelegate->helpView()->toPlainText().trimmed().isEmpty());
}

// What the panel's browser gives the document for one file beside the page.
struct HelpResourceCase {
    // The type and the file name are chosen per case because loadResource is told what kind of
    // file the document wants, and the bounds tested differ by kind: size, nesting and number of
    // pictures for a page, side length for a picture.
    const char *itsName;
    const char *itsFile;
    QTextDocument::ResourceType itsType;
    // Writes the file at aPath.
    void (*itsMake)(const std::filesystem::path &aPath);
    bool itsIsRead;  // else the browser gets empty contents, as for a file it cannot read
};

void PrintTo(const HelpResourceCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

// A real page of aSize bytes: a paragraph, then a comment up to the size.
void WritePage(const std::filesystem::path &aPath, size_t aSize)
{
    // This opening is 29 characters long and the closing mark adds 3, so aSize must be at least
    // 32. A smaller size would cut into the opening.
    std::string thePage = "<html><body><p>A page</p><!--";
    // The padding stops three characters short to leave room for the closing mark. For 65,536 the
    // text grows to 65,533 characters, and the mark brings it to exactly 65,536.
    thePage.resize(aSize - 3, 'x');
    thePage += "-->";
    std::ofstream(aPath, std::ios::binary) << thePage;
}

// aPiece written aCount times after a paragraph, nothing closed at the end.
void WriteNested(const std::filesystem::path &aPath, const std::string &aPiece, int aCount)
{
    // The paragraph is closed, so only html and body are open when the pieces begin. They count
    // towards the depth of whatever follows.
    std::string thePage = "<!DOCTYPE html><html><body><p>A page</p>";
    for (int i = 0; i < aCount; i++)
        thePage += aPiece;
    // Binary mode and no final newline keep the file at exactly the characters built above.
    std::ofstream(aPath, std::ios::binary) << thePage;
}

void WritePicture(const std::filesystem::path &aPath, int aSide)
{
    // One bit a pixel, all white: a few kB of PNG however large the picture.
    QImage thePicture(aSide, aSide, QImage::Format_Mono);
    // For a one-bit image the argument is an index into the colour table, not a colour. The pixels
    // are uninitialised until they are filled.
    thePicture.fill(1);
    thePicture.save(QString::fromStdString(aPath.string()), "PNG");
}

// No game is launched for these cases. The browser is made on its own and asked for one file, so a
// failure points at the browser's bounds and not at the panel.
class HelpResource : public ::testing::TestWithParam<HelpResourceCase> { };

TEST_P(HelpResource, IsReadOnlyWithinTheBoundsOfAHelpPage)
{
    const HelpResourceCase &c = GetParam();
    TemporaryResources theFolder;
    std::filesystem::path thePath = theFolder.root() / c.itsFile;
    c.itsMake(thePath);
    // The writers report no failure of their own. Without this check a file that was never written
    // would also give empty contents, and the cases expecting a refusal would pass for the wrong
    // reason.
    ASSERT_TRUE(std::filesystem::exists(thePath));

    TarvexHelpBrowser theBrowser;
    QVariant theContents =
        theBrowser.loadResource(c.itsType, QUrl::fromLocalFile(QString::fromStdString(thePath)));
    // Checked before the conversion, because toByteArray() also makes an empty array of an invalid
    // variant. The type is what tells a refusal from no answer at all.
    ASSERT_EQ(theContents.typeId(), QMetaType::QByteArray);
    QByteArray theBytes = theContents.toByteArray();
    if (c.itsIsRead) {
        std::ifstream theFile(thePath, std::ios::binary);
        // The empty braces make a default iterator, which marks the end of the stream. The whole
        // file is compared byte for byte, so a page cut short would fail as well.
        std::string theExpected((std::istreambuf_iterator<char>(theFile)), {});
        EXPECT_EQ(theBytes.toStdString(), theExpected);
    } else {
        EXPECT_TRUE(theBytes.isEmpty()) << theBytes.size() << " bytes";
        EXPECT_FALSE(theContents.isNull());  // else the document would read the file itself
    }
}

// Many cases sit on the two sides of a bound: 65,536 bytes are read and 65,537 are not, and
// likewise 3 and 4 tables, 30 and 31 lists, 64 and 65 pictures. If a bound changes, both of its
// cases have to move. The lambdas capture nothing, which lets them convert to the plain function
// pointer itsMake.
INSTANTIATE_TEST_SUITE_P(Files, HelpResource,
    ::testing::Values(
        HelpResourceCase {"PageOf64KiB", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WritePage(aPath, 64 << 10); }, true},
        HelpResourceCase {"PageOneByteLarger", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WritePage(aPath, (64 << 10) + 1); }, false},
        HelpResourceCase {"TablesNestedThreeDeep", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WriteNested(aPath, "<table><tr><td>", 3); },
            true},
        HelpResourceCase {"TablesNestedFourDeep", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WriteNested(aPath, "<table><tr><td>", 4); },
            false},
        // Inside <html> and <body>: 32 levels in all.
        HelpResourceCase {"ListsNested30Deep", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WriteNested(aPath, "<ul><li>", 30); }, true},
        HelpResourceCase {"ListsNested31Deep", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WriteNested(aPath, "<ul><li>", 31); }, false},
        HelpResourceCase {"UnclosedBoldNested33Deep", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) { WriteNested(aPath, "<b>x", 33); }, false},
        HelpResourceCase {"ManyClosedElementsAndComments", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) {
                // All elements are closed again, so the depth stays small however often the piece
                // is repeated. The two div tags inside the comment must not count, or 500 pieces
                // would add 1000 open levels. At 43 bytes a piece the page is about 21 kB, well
                // under the size bound.
                WriteNested(aPath, "<div><b>x</b><br/><!-- <div><div> --></div>", 500);
            },
            true},
        HelpResourceCase {"SixtyFourPictures", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) {
                // The file a.png is never made, since only the number of tags matters. The case
                // also shows that an img, which has no closing tag, adds no level of nesting: 64
                // levels would be refused.
                WriteNested(aPath, "<img src=\"a.png\">", 64);
            },
            true},
        HelpResourceCase {"SixtyFivePictures", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) {
                // One picture more and the whole page is refused, not just the last picture.
                WriteNested(aPath, "<img src=\"a.png\">", 65);
            },
            false},
        HelpResourceCase {"PageOfFiftyMebibytes", "page.html", QTextDocument::HtmlResource,
            [](const std::filesystem::path &aPath) {
                // Closed at the end of the statement, as in HugeHelpPage, so the text is written
                // before the file is stretched.
                std::ofstream(aPath, std::ios::binary) << "<p>";
                std::filesystem::resize_file(aPath, 50 << 20);
            },
            false},
        HelpResourceCase {"StyleSheetOneByteLarger", "help.css", QTextDocument::StyleSheetResource,
            [](const std::filesystem::path &aPath) {
                // Spaces alone do no harm in a style sheet, so its 65,537 bytes are the only
                // ground for refusing it.
                std::ofstream(aPath, std::ios::binary) << std::string((64 << 10) + 1, ' ');
            },
            false},
        HelpResourceCase {"PictureAtTheLargestSide", "large.png", QTextDocument::ImageResource,
            [](const std::filesystem::path &aPath) { WritePicture(aPath, 2048); }, true},
        HelpResourceCase {"PictureWiderThanThat", "wide.png", QTextDocument::ImageResource,
            [](const std::filesystem::path &aPath) {
                // Only 32,784 pixels, far fewer than the 4,194,304 of the 2048 by 2048 picture
                // that is read. The refusal therefore has to come from the length of a side and
                // not from the area.
                QImage thePicture(2049, 16, QImage::Format_Mono);
                thePicture.fill(1);
                thePicture.save(QString::fromStdString(aPath.string()), "PNG");
            },
            false},
        HelpResourceCase {"PictureOfAHundredMegapixels", "huge.png", QTextDocument::ImageResource,
            [](const std::filesystem::path &aPath) { WritePicture(aPath, 10000); }, false},
        HelpResourceCase {"PictureThatIsNoPicture", "noise.png", QTextDocument::ImageResource,
            [](const std::filesystem::path &aPath) {
                // The name ends in .png, so the file can only be refused by looking at its
                // contents.
                std::ofstream(aPath, std::ios::binary) << "not a picture";
            },
            false}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

// Every page the panel can show, read the way its browser reads it.
TEST(HelpPages, AreSelfContainedAndScriptFreeAndShowTextInTheBrowser)
{
    QStringList thePages;
    for (const char *theFolder : {"Help", "Thanks"})
        for (const QString &theName : QDir(ResourcePath(theFolder)).entryList({"*.html"}))
            thePages << ResourcePath(theFolder) + "/" + theName;
    // An empty list, say from a wrong folder, would let the loop below pass without checking a
    // page.
    ASSERT_GE(thePages.size(), 4);

    // Captures what stands between the double quotes of an href or src, whatever the element.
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
            // Links to the web or to mail, and jumps within the page, name no file and are passed
            // over.
            QString theTarget = m.captured(1);
            if (theTarget.startsWith("http") || theTarget.startsWith("mailto:")
                || theTarget.startsWith("#"))
                continue;
            // A link may lead to a place within another page. "Contact-en.html#top" is cut to
            // "Contact-en.html" before the file is looked for.
            theTarget = theTarget.section('#', 0, 0);
            // Resolved against the folder of the page itself, so a page in Thanks can name a file
            // in Help by a relative path.
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(thePath).dir().filePath(theTarget)))
                << qPrintable(thePath) << " refers to " << qPrintable(theTarget);
        }

        // A plain QTextBrowser, so this looks at what Qt's rich text makes of the page; the bounds
        // of TarvexHelpBrowser have their own cases above.
        QTextBrowser theBrowser;
        theBrowser.setSource(QUrl::fromLocalFile(thePath));
        // More than a hundred characters, so that a page of which only a heading survives does not
        // pass.
        EXPECT_GT(theBrowser.toPlainText().trimmed().size(), 100) << qPrintable(thePath);
        EXPECT_FALSE(theBrowser.documentTitle().isEmpty()) << qPrintable(thePath);
    }
}

// The main page of every language names the two settings' items as its
// menu titles them, shows the levels in both palettes, and its table of keys
// holds the keyboard's moves as well as the shortcuts.
TEST(HelpPages, NameTheSettingsItemsAndShowBothPalettesAndTheKeys)
{
    // These tests have no fixture to reset the language, so it is noted here and set again after
    // the loop.
    std::u16string theLanguageBefore = GetCurrentLanguage();
    for (const QString &theLanguage : GetShippedLanguages()) {
        QString thePath = ResourcePath(QString("Help/KesmorHelp-%1.html").arg(theLanguage));
        SCOPED_TRACE(qPrintable(thePath));
        QFile theFile(thePath);
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        QString theHTML = QString::fromUtf8(theFile.readAll());
        // Has to come before the calls of Localized below, which look titles up in the current
        // language. The page is then compared with the titles its own readers see.
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        for (const Char16 *theItem : {u"Sound Effects", u"Colour-Blind Palette", u"Gamepad Rumble"})
            EXPECT_TRUE(theHTML.contains("Kesmor ▸ " + Localized(theItem)))
                << qPrintable(Localized(theItem));
        // Only the start of the tag is matched, so attributes such as a size may follow the src.
        for (const char *thePicture : {"Images/levels-hues.png", "Images/levels-colour-blind.png"})
            EXPECT_TRUE(theHTML.contains(QString("<img src=\"%1\"").arg(thePicture))) << thePicture;

        // The table runs over several lines, and the dot matches line breaks only with this
        // option.
        QRegularExpressionMatch theTable = QRegularExpression(
            "<table class=\"keys\">(.*)</table>", QRegularExpression::DotMatchesEverythingOption)
                                               .match(theHTML);
        ASSERT_TRUE(theTable.hasMatch());
        // The entries that begin with + leave out the modifier's name, which may differ between
        // languages: "+C" is found in "Ctrl+C" as well as in "Strg+C". Only the table is searched,
        // so a key named elsewhere on the page does not count.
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
        // Some of these are keys and not titles, such as NewMaze-Size2, and Localized turns them
        // into what the menu shows. Escaping matches the page's source, where an ampersand is
        // written as an entity. The bold tags on both sides demand the whole title, so "Copy" is
        // not satisfied by a longer phrase.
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
    // The folder names are the same in all languages, so the current language need not change
    // here.
    for (const QString &theLanguage : GetShippedLanguages()) {
        QString thePath = ResourcePath(QString("Help/Contact-%1.html").arg(theLanguage));
        SCOPED_TRACE(qPrintable(thePath));
        QFile theFile(thePath);
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        QString theHTML = QString::fromUtf8(theFile.readAll());
        // The space before the third name matters. Without it the text would already be found
        // inside "/usr/local/share/kesmor/Languages", and the relative path would go unchecked.
        for (const char *theFolder :
            {"/usr/share/games/kesmor/Languages", "/usr/local/share/kesmor/Languages",
                " share/kesmor/Languages", "Resources/Languages"})
            EXPECT_TRUE(theHTML.contains(theFolder)) << theFolder;
        // No package puts them there.
        EXPECT_FALSE(theHTML.contains("/usr/share/kesmor"));
    }
}

// Goes by the list of languages and not by the folder's contents. A page that was never written
// cannot be missed by the test that lists the folders, but it is here.
TEST(HelpPages, ExistForEveryShippedLanguage)
{
    for (const QString &theLanguage : GetShippedLanguages())
        for (const char *theStem : {"KesmorHelp", "Contact"}) {
            // Both markers are filled in one call: "Contact" and "en" give Help/Contact-en.html.
            QString thePath = ResourcePath(QString("Help/%1-%2.html").arg(theStem, theLanguage));
            EXPECT_TRUE(QFileInfo::exists(thePath)) << qPrintable(thePath);
        }
}

}  // namespace
