// SPDX-License-Identifier: GPL-3.0-or-later
// The Game menu of the launched game: which items can act before and after
// the first maze, each item's command chosen with the mouse, the keys that
// reach the items; and the hint on the empty view, which tells a new player
// what to do until the first maze and never shows in a picture.
#include "AppSupport.h"

#include "ReadTIFF.h"
#include "TarvexLanguageQt.h"

#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>

#include <tiffio.h>

namespace {

const char *const kGameItems[] = {
    "NewMaze-Size2", "NewMaze-Size3", "NewMaze-Size4", "Copy", "Save Image…", "Full Screen"};

class GameMenu : public LaunchedGame {
protected:
    unsigned int mazeSize()
    {
        return WithModel([](ModelData *md) { return md->itsMazeSize; });
    }
    bool WaitForMazeOfSize(unsigned int aSize)
    {
        return ProcessEventsUntil([&] { return mazeSize() == aSize; });
    }
    // Chooses an item with the mouse, as a player does.
    bool Choose(const char *anItem) { return OpenMenu("Game") && ChooseItem("Game", anItem); }
    static bool ClipboardHasTIFF()
    {
        const QMimeData *theData = QGuiApplication::clipboard()->mimeData();
        return theData != nullptr && theData->hasFormat("image/tiff");
    }
};

// Copy and Save act on the empty view too, as their keys always did: the
// picture is then the cleared view.
TEST_F(GameMenu, EveryItemCanActFromTheStartAndStaysSoWithAMaze)
{
    ASSERT_EQ(mazeSize(), 0u);
    // The items' state is kept while the menu is closed: it decides whether a key acts.
    for (const char *theItem : kGameItems)
        EXPECT_TRUE(itemOf("Game", theItem)->isEnabled()) << theItem;
    ASSERT_TRUE(OpenMenu("Game"));
    for (const char *theItem : kGameItems)
        EXPECT_TRUE(itemOf("Game", theItem)->isEnabled()) << theItem;
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(FocusGameView());
    ASSERT_TRUE(Xdo({"key", "ctrl+c"}));
    EXPECT_TRUE(ProcessEventsUntil(ClipboardHasTIFF));

    controller()->resetButton(0)->click();
    ASSERT_TRUE(WaitForMazeOfSize(2));
    for (const char *theItem : kGameItems)
        EXPECT_TRUE(itemOf("Game", theItem)->isEnabled()) << theItem;
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Xdo({"key", "ctrl+c"}));
    EXPECT_TRUE(ProcessEventsUntil(ClipboardHasTIFF));
}

TEST_F(GameMenu, EachNewMazeItemStartsAMazeOfItsSize)
{
    for (unsigned int theSize : {3u, 2u, 4u}) {
        const QString theItem = QString("NewMaze-Size%1").arg(theSize);
        ASSERT_TRUE(Choose(qPrintable(theItem))) << qPrintable(theItem);
        EXPECT_TRUE(WaitForMazeOfSize(theSize)) << qPrintable(theItem);
    }
}

TEST_F(GameMenu, CopyPutsATIFFOfTheViewOnTheClipboard)
{
    controller()->resetButton(1)->click();
    ASSERT_TRUE(WaitForMazeOfSize(3));
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Choose("Copy"));
    ASSERT_TRUE(ProcessEventsUntil(ClipboardHasTIFF));

    // As another program reads it.
    ProgramResult theTIFF =
        RunProgram("xclip", {"-selection", "clipboard", "-t", "image/tiff", "-o"});
    ASSERT_TRUE(theTIFF.itsFinished);
    TIFFSetErrorHandler(nullptr);
    TIFFInMemory theFile(theTIFF.itsOutput.constData(), (size_t)theTIFF.itsOutput.size());
    ASSERT_NE(theFile.get(), nullptr);
    uint32_t theWidth = 0, theHeight = 0;
    TIFFGetField(theFile.get(), TIFFTAG_IMAGEWIDTH, &theWidth);
    TIFFGetField(theFile.get(), TIFFTAG_IMAGELENGTH, &theHeight);
    EXPECT_EQ(theWidth, view()->viewSize().itsPixelWidth);
    EXPECT_EQ(theHeight, view()->viewSize().itsPixelHeight);
}

TEST_F(GameMenu, SaveImageOpensTheSavePanelOnTheWindow)
{
    controller()->resetButton(0)->click();
    ASSERT_TRUE(WaitForMazeOfSize(2));
    ASSERT_TRUE(Choose("Save Image…"));
    QFileDialog *thePanel = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        thePanel = window()->findChild<QFileDialog *>();
        return thePanel != nullptr && thePanel->isVisible();
    }));
    EXPECT_EQ(thePanel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(view()->isAnimationRunning());
    thePanel->reject();
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
}

TEST_F(GameMenu, FullScreenTurnsFullScreenOnAndOff)
{
    ASSERT_TRUE(Choose("Full Screen"));
    ASSERT_TRUE(ProcessEventsUntil([this] { return window()->isFullScreen(); }));
    ASSERT_TRUE(Choose("Full Screen"));
    EXPECT_TRUE(ProcessEventsUntil([this] { return !window()->isFullScreen(); }));
}

// Typed into the game view, each key is the item's, and it acts once.
TEST_F(GameMenu, TheKeysTypedInTheGameViewChooseTheItemsOnce)
{
    ASSERT_TRUE(FocusGameView());
    const struct {
        const char *itsItem, *itsKey;
        std::function<bool()> itsDone;
    } theCases[] = {
        {"NewMaze-Size4", "ctrl+4", [this] { return mazeSize() == 4; }},
        {"NewMaze-Size2", "ctrl+2", [this] { return mazeSize() == 2; }},
        {"Copy", "ctrl+c", ClipboardHasTIFF},
        {"Full Screen", "F11", [this] { return window()->isFullScreen(); }},
        {"Full Screen", "F11", [this] { return !window()->isFullScreen(); }},
    };
    QGuiApplication::clipboard()->clear();
    for (const auto &c : theCases) {
        int theChoices = 0;
        QMetaObject::Connection theCounter = QObject::connect(
            itemOf("Game", c.itsItem), &QAction::triggered, [&theChoices] { theChoices++; });
        ASSERT_TRUE(Xdo({"key", c.itsKey})) << c.itsKey;
        EXPECT_TRUE(ProcessEventsUntil(c.itsDone)) << c.itsKey;
        QObject::disconnect(theCounter);
        EXPECT_EQ(theChoices, 1) << c.itsKey;
        ASSERT_TRUE(
            ProcessEventsUntil([this] { return QGuiApplication::focusWindow() != nullptr; }));
        if (QGuiApplication::focusWindow() != view()) {
            ASSERT_TRUE(FocusGameView());
        }
    }
}

class EmptyViewHint : public LaunchedGame {
protected:
    QLabel *hint() const { return controller()->emptyViewHint(); }
};

TEST_F(EmptyViewHint, TellsWhatToDoUnderTheSliderUntilTheFirstMaze)
{
    ASSERT_NE(hint(), nullptr);
    ASSERT_TRUE(ProcessEventsUntil([this] { return hint()->isVisible(); }));
    EXPECT_EQ(hint()->text(), Localized(u"EmptyViewHint"));
    EXPECT_EQ(hint()->parentWidget(), controller()->controlPanel());
    // Within the panel's width, below the slider's caption.
    QRect thePanel = controller()->controlPanel()->rect(), theHint = hint()->geometry();
    EXPECT_TRUE(thePanel.contains(theHint));
    EXPECT_GT(theHint.top(), controller()->shearLabel()->geometry().bottom());
    EXPECT_LE(hint()->heightForWidth(theHint.width()), theHint.height());

    controller()->resetButton(0)->click();
    EXPECT_TRUE(ProcessEventsUntil([this] { return !hint()->isVisible(); }));
    // A change of language retitles it but does not bring it back.
    controller()->languageDidChange();
    ProcessEventsFor(100);
    EXPECT_FALSE(hint()->isVisible());
    EXPECT_TRUE(controller()->mazeIsShown());
}

// Neither the picture on screen nor a capture holds the hint: both are the
// same with it shown and hidden.
TEST_F(EmptyViewHint, LeavesTheViewsPictureAndEveryCaptureAlone)
{
    ASSERT_TRUE(ProcessEventsUntil([this] { return hint()->isVisible(); }));
    const QRect theView(view()->mapToGlobal(QPoint(0, 0)), view()->size());
    auto theCaptures = [this, theView](QImage *aScreen, QByteArray *aTIFF) {
        ProcessEventsFor(300);
        *aScreen = CaptureScreen(theView);
        *aTIFF = view()->imageAsTIFFofSize(160, 120);
    };
    QImage theScreenWith, theScreenWithout;
    QByteArray theTIFFWith, theTIFFWithout;
    theCaptures(&theScreenWith, &theTIFFWith);
    hint()->hide();
    theCaptures(&theScreenWithout, &theTIFFWithout);
    ASSERT_FALSE(theTIFFWith.isEmpty());
    ASSERT_FALSE(theScreenWith.isNull());
    EXPECT_EQ(theTIFFWith, theTIFFWithout);
    EXPECT_EQ(theScreenWith, theScreenWithout);
    // The hint's own pixels do change: the comparison above can see it.
    hint()->show();
    const QRect theHint(hint()->mapToGlobal(QPoint(0, 0)), hint()->size());
    ProcessEventsFor(300);
    QImage theHintShown = CaptureScreen(theHint);
    hint()->hide();
    ProcessEventsFor(300);
    EXPECT_NE(CaptureScreen(theHint), theHintShown);
}

// In every language the hint fits its four lines at the narrowest panel, and
// names the buttons as they read.
TEST_F(EmptyViewHint, FitsTheNarrowestPanelAndNamesTheButtonsInEveryLanguage)
{
    // The narrowest window's panel is half its content, narrower than 352 by this much.
    const int theNarrowing = 352 - window()->minimumSize().width() / 2;
    ASSERT_GT(theNarrowing, 0);
    const int theWidth = hint()->width() - theNarrowing;
    for (const QString &theLanguage : GetShippedLanguages()) {
        SCOPED_TRACE(qPrintable(theLanguage));
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        controller()->languageDidChange();
        EXPECT_EQ(hint()->text(), Localized(u"EmptyViewHint"));
        EXPECT_LE(hint()->heightForWidth(theWidth), hint()->height());
        const QString theButton = Localized(u"NewMaze-Size2").remove("2×2×2×2").simplified();
        EXPECT_TRUE(hint()->text().contains(theButton)) << qPrintable(theButton);
    }
    SetCurrentLanguage(u"en");
    controller()->languageDidChange();
}

}  // namespace
