// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's conventions in the launched game: F1 opens the main help
// page from anywhere in the window, and the window's size and place are
// remembered once the user has chosen them, and only then.
#include "AppSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

#include <ostream>

namespace {

struct HelpKeyCase {
    const char *itsName;
    // Puts the keyboard where the case says; false when it cannot.
    bool (*itsPrepare)(LaunchedGame &aGame, KesmorAppDelegate *aDelegate);
};

void PrintTo(const HelpKeyCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class HelpKey : public LaunchedGame, public ::testing::WithParamInterface<HelpKeyCase> {
public:
    using LaunchedGame::FocusGameView;
};

TEST_P(HelpKey, F1OpensTheMainHelpPage)
{
    QAction *theItem = itemOf("Help", "Kesmor Help");
    ASSERT_NE(theItem, nullptr);
    // The menu shows the key beside the item.
    EXPECT_EQ(theItem->shortcut(), QKeySequence(Qt::Key_F1));

    ASSERT_TRUE(GetParam().itsPrepare(*this, itsDelegate.get()));
    ASSERT_EQ(itsDelegate->helpWindow(), nullptr);
    ASSERT_TRUE(Xdo({"key", "F1"}));
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return itsDelegate->helpWindow() != nullptr && itsDelegate->helpWindow()->isVisible();
    }));
    EXPECT_EQ(itsDelegate->helpPage(), &itsDelegate->helpPages()[0]);
    EXPECT_EQ(QFileInfo(itsDelegate->helpView()->source().toLocalFile()).fileName(),
        "KesmorHelp-en.html");
    EXPECT_EQ(itsDelegate->helpWindow()->windowTitle(), Localized(u"Kesmor Help"));
}

INSTANTIATE_TEST_SUITE_P(Desktop, HelpKey,
    ::testing::Values(HelpKeyCase {"InTheGameView",
                          [](LaunchedGame &aGame, KesmorAppDelegate *) {
                              return static_cast<HelpKey &>(aGame).FocusGameView();
                          }},
        // Another of the game's windows has the keyboard.
        HelpKeyCase {"InTheAboutBox",
            [](LaunchedGame &, KesmorAppDelegate *aDelegate) {
                aDelegate->orderFrontStandardAboutPanel();
                return ProcessEventsUntil([aDelegate] {
                    return QGuiApplication::focusWindow() != nullptr
                        && QGuiApplication::focusWindow()
                        == aDelegate->aboutPanel()->windowHandle();
                });
            }}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

QString SettingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/kesmor/kesmor.conf";
}

QVariant SavedGeometry()
{
    return QSettings(SettingsFile(), QSettings::IniFormat).value("window geometry");
}

// Each test starts as on a first start: no settings file at all.
class WindowGeometry : public LaunchedGame {
protected:
    void SetUp() override
    {
        QFile::remove(SettingsFile());
        LaunchedGame::SetUp();
    }
    void TearDown() override
    {
        LaunchedGame::TearDown();
        QFile::remove(SettingsFile());
    }
    void Relaunch()
    {
        LaunchedGame::TearDown();
        LaunchedGame::SetUp();
    }
    // What a user's drag or a window manager's resize does: the X server
    // moves the window for another client.
    bool MoveAndResizeFromOutside(const QRect &aGeometry)
    {
        QString theWindow = QString::number(window()->winId());
        return Xdo({"windowmove", theWindow, QString::number(aGeometry.x()),
                   QString::number(aGeometry.y())})
            && Xdo({"windowsize", theWindow, QString::number(aGeometry.width()),
                QString::number(aGeometry.height())})
            && ProcessEventsUntil([&] { return window()->geometry() == aGeometry; });
    }
};

struct UserPlacementCase {
    const char *itsName;
    QPoint itsMove;  // added to the zoomed place
    QSize itsResize;  // added to the zoomed size
    bool itsWaitsForTheWrite;  // else the game quits at once
};

void PrintTo(const UserPlacementCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class UserPlacement : public WindowGeometry,
                      public ::testing::WithParamInterface<UserPlacementCase> { };

TEST_P(UserPlacement, IsSavedAndRestoredAtTheNextLaunch)
{
    const UserPlacementCase &c = GetParam();
    // The zoomed window is as tall as the screen: it can move sideways only.
    QRect theZoomed = window()->geometry();
    QRect theChosen(theZoomed.topLeft() + c.itsMove, theZoomed.size() + c.itsResize);
    ASSERT_TRUE(MoveAndResizeFromOutside(theChosen));
    if (c.itsWaitsForTheWrite) {
        ASSERT_TRUE(ProcessEventsUntil([] { return SavedGeometry().isValid(); }));
        EXPECT_EQ(SavedGeometry().toRect(), theChosen);
    }

    Relaunch();
    EXPECT_EQ(SavedGeometry().toRect(), theChosen);
    EXPECT_EQ(window()->geometry(), theChosen);
    // The views are laid out for the restored size.
    EXPECT_EQ(window()->contentView()->size(),
        QSize(theChosen.width(), theChosen.height() - window()->menuBarHeight()));
}

INSTANTIATE_TEST_SUITE_P(Desktop, UserPlacement,
    ::testing::Values(UserPlacementCase {"Moved", {120, 0}, {0, 0}, true},
        UserPlacementCase {"Resized", {0, 0}, {-300, -200}, true},
        UserPlacementCase {"MovedAndResized", {200, 30}, {-400, -250}, true},
        UserPlacementCase {"MovedJustBeforeTheQuit", {60, 70}, {-100, -100}, false}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

struct ProgramPlacementCase {
    const char *itsName;
    void (*itsAction)(KesmorWindowController *aController);
};

void PrintTo(const ProgramPlacementCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class ProgramPlacement : public WindowGeometry,
                         public ::testing::WithParamInterface<ProgramPlacementCase> { };

TEST_P(ProgramPlacement, WritesNoSettings)
{
    GetParam().itsAction(controller());
    // Longer than a save waits for a drag to end.
    ProcessEventsFor(1500);
    Relaunch();
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
    LaunchedGame::TearDown();  // the quit, with anything still to write
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
    LaunchedGame::SetUp();
}

INSTANTIATE_TEST_SUITE_P(Desktop, ProgramPlacement,
    ::testing::Values(ProgramPlacementCase {"PlainStart", [](KesmorWindowController *) {}},
        ProgramPlacementCase {"Zoom",
            [](KesmorWindowController *aController) {
                aController->window()->resize(700, 500);
                aController->zoom();
            }},
        ProgramPlacementCase {"ProgramsOwnMove",
            [](KesmorWindowController *aController) {
                aController->window()->move(aController->window()->pos() + QPoint(50, 20));
            }},
        ProgramPlacementCase {"FullScreenOnAndOff",
            [](KesmorWindowController *aController) {
                aController->toggleFullScreen();
                ProcessEventsFor(300);
                aController->toggleFullScreen();
            }}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

struct UnreachableCase {
    const char *itsName;
    QVariant itsSaved;
};

void PrintTo(const UnreachableCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class UnreachablePlacement : public WindowGeometry,
                             public ::testing::WithParamInterface<UnreachableCase> { };

TEST_P(UnreachablePlacement, FallsBackToTheZoomedWindow)
{
    QRect theZoomed = window()->geometry();
    QRect theScreen = window()->screen()->availableGeometry();
    ASSERT_TRUE(theScreen.contains(theZoomed));
    {
        QSettings theSettings(SettingsFile(), QSettings::IniFormat);
        theSettings.setValue("window geometry", GetParam().itsSaved);
    }
    Relaunch();
    EXPECT_EQ(window()->geometry(), theZoomed);
}

// The display is one 1920 × 1080 screen.
INSTANTIATE_TEST_SUITE_P(Desktop, UnreachablePlacement,
    ::testing::Values(UnreachableCase {"OnAScreenThatIsGone", QRect(2500, 100, 800, 600)},
        UnreachableCase {"AcrossTheRightEdge", QRect(1500, 100, 800, 600)},
        UnreachableCase {"AboveTheTop", QRect(100, -50, 800, 600)},
        UnreachableCase {"TallerThanTheScreen", QRect(0, 0, 800, 1200)},
        UnreachableCase {"Empty", QRect(100, 100, 0, 0)},
        UnreachableCase {"NotARectangle", QVariant("100 100 800 600")}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
