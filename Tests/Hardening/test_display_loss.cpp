// SPDX-License-Identifier: GPL-3.0-or-later
// The real program losing its display server while it runs: an X server
// killed while the first maze pulses (the display-link thread inside Xlib,
// the main thread in Qt's X11 plugin), a Wayland compositor killed under
// the game's window. Every time the program must end once, with status 1
// and one line on standard error; the runs are repeated because the threads
// race to see the loss.
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Enough runs that a race lost in half of them shows: 9 of 16 crashed.
constexpr int kXRuns = 12;
constexpr int kWaylandRuns = 8;

// Runs a shell command; its standard output, empty when it failed.
QByteArray Shell(const QString &aCommand, const QProcessEnvironment &anEnvironment)
{
    QProcess theShell;
    theShell.setProcessEnvironment(anEnvironment);
    theShell.start("sh", {"-c", aCommand});
    if (!theShell.waitForFinished(60000)) {
        theShell.kill();
        theShell.waitForFinished();
        return {};
    }
    if (theShell.exitStatus() != QProcess::NormalExit || theShell.exitCode() != 0)
        return {};
    return theShell.readAllStandardOutput();
}

// Polls aCondition every 200 ms for up to aSeconds.
bool WaitFor(const std::function<bool()> &aCondition, int aSeconds)
{
    for (int i = 0; i < aSeconds * 5; i++) {
        if (aCondition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Pixels in the maze's strong hues; the window's light blue, the box's
// white and the compositor's greys are far from them.
int HuePixels(const QImage &anImage)
{
    int theCount = 0;
    for (int y = 0; y < anImage.height(); y++)
        for (int x = 0; x < anImage.width(); x++) {
            QColor c = anImage.pixelColor(x, y);
            theCount += c.hsvSaturationF() > 0.6 && c.valueF() > 0.3;
        }
    return theCount;
}

// Pixels in the control panel's light blue.
int PanelPixels(const QImage &anImage)
{
    int theCount = 0;
    for (int y = 0; y < anImage.height(); y++)
        for (int x = 0; x < anImage.width(); x++) {
            QRgb c = anImage.pixel(x, y);
            theCount += std::abs(qRed(c) - 159) < 4 && std::abs(qGreen(c) - 191) < 4
                && std::abs(qBlue(c) - 223) < 4;
        }
    return theCount;
}

// Clicks the control panel's second button where it is on screen: the game
// view is square beside the 352-point panel, the menu bar above both.
bool ClickTheSecondButton(const QByteArray &aWindow, const QProcessEnvironment &anEnvironment)
{
    const QString theGeometry =
        QString::fromLatin1(Shell("xdotool getwindowgeometry --shell " + aWindow, anEnvironment));
    auto theValue = [&](const char *aName) {
        return QRegularExpression(QString("%1=(-?\\d+)").arg(aName))
            .match(theGeometry)
            .captured(1)
            .toInt();
    };
    const int theSide = theValue("WIDTH") - 352;
    const int theMenu = theValue("HEIGHT") - theSide;
    if (theSide <= 200) {
        ADD_FAILURE() << "unexpected window geometry: " << theGeometry.toStdString();
        return false;
    }
    Shell(QString("xdotool mousemove %1 %2 click 1")
              .arg(theValue("X") + theSide + 176)
              .arg(theValue("Y") + theMenu + 72),
        anEnvironment);
    return true;
}

class DisplayLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(itsFolder.isValid());
        QDir(itsFolder.path()).mkdir("runtime");
        ASSERT_TRUE(QFile::setPermissions(itsFolder.filePath("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // The game's environment, on no display until the test adds one.
    QProcessEnvironment GameEnvironment() const
    {
        QProcessEnvironment theEnvironment = QProcessEnvironment::systemEnvironment();
        for (const char *theName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            theEnvironment.remove(theName);
        theEnvironment.insert("XDG_RUNTIME_DIR", itsFolder.filePath("runtime"));
        theEnvironment.insert("XDG_CONFIG_HOME", itsFolder.filePath("config"));
        theEnvironment.insert("SDL_AUDIODRIVER", "dummy");
        theEnvironment.insert("LANGUAGE", "en");
        theEnvironment.insert("ASAN_OPTIONS", "detect_leaks=0");
        // The game ends at once on the loss, its threads still running.
        theEnvironment.insert(
            "TSAN_OPTIONS", theEnvironment.value("TSAN_OPTIONS") + " report_thread_leaks=0");
        return theEnvironment;
    }

    // Kills the server as a session's end does, by its process id, then
    // expects the game to end by itself with status 1 and exactly aLine.
    void ExpectTheGameEnds(QProcess &aServer, QProcess &aGame, const QByteArray &aLine)
    {
        aServer.terminate();
        aServer.waitForFinished(30000);
        const bool theEnded = aGame.waitForFinished(30000);
        if (!theEnded) {
            aGame.kill();
            aGame.waitForFinished();
        }
        const QByteArray theErrors = aGame.readAllStandardError();
        ASSERT_TRUE(theEnded) << "the game went on without its display";
        // A crash (SIGSEGV in exit handlers run twice) is not a normal exit.
        ASSERT_EQ(aGame.exitStatus(), QProcess::NormalExit) << theErrors.constData();
        EXPECT_EQ(aGame.exitCode(), 1) << theErrors.constData();
        EXPECT_EQ(theErrors.toStdString(), aLine.toStdString());
    }

    QTemporaryDir itsFolder;
};

TEST_F(DisplayLoss, AnXServerKilledWhileTheMazePulsesEndsTheGameOnceWithStatusOne)
{
    for (int theRun = 0; theRun < kXRuns && !HasFailure(); theRun++) {
        SCOPED_TRACE("run " + std::to_string(theRun + 1));
        QProcess theServer;
        theServer.start(
            "Xvfb", {"-displayfd", "1", "-screen", "0", "1600x900x24", "-nolisten", "tcp"});
        ASSERT_TRUE(WaitFor(
            [&] {
                theServer.waitForReadyRead(200);
                return theServer.canReadLine();
            },
            30))
            << "Xvfb did not start";
        const QString theDisplay = ":" + QString::fromLatin1(theServer.readLine().trimmed());

        QProcessEnvironment theEnvironment = GameEnvironment();
        theEnvironment.insert("DISPLAY", theDisplay);
        theEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        QProcess theGame;
        theGame.setProcessEnvironment(theEnvironment);
        theGame.start(KESMOR_PROGRAM, QStringList());

        const QByteArray theWindow = Shell("timeout 30 xdotool search --sync --onlyvisible "
                                           "--name '^Kesmor$' | head -n 1",
            theEnvironment)
                                         .trimmed();
        ASSERT_FALSE(theWindow.isEmpty()) << "no game window";
        // "NewMaze-Size3", the second button: the first maze of the run pulses
        // until it is touched, so the display-link thread draws all along. A
        // click that comes while the new window still settles is lost: again.
        bool theMazeIsShown = false;
        for (int theClick = 0; theClick < 6 && !theMazeIsShown; theClick++) {
            ASSERT_TRUE(ClickTheSecondButton(theWindow, theEnvironment));
            theMazeIsShown = WaitFor(
                [&] {
                    QImage theScreen =
                        QImage::fromData(Shell("import -window root png:-", theEnvironment), "PNG");
                    return !theScreen.isNull() && HuePixels(theScreen) > 2000;
                },
                10);
        }
        ASSERT_TRUE(theMazeIsShown) << "no maze on screen";

        ExpectTheGameEnds(
            theServer, theGame, "kesmor: The X11 connection broke. Did the X11 server die?\n");
    }
}

TEST_F(DisplayLoss, AWaylandCompositorKilledUnderTheWindowEndsTheGameOnceWithStatusOne)
{
    const QString theRuntime = itsFolder.filePath("runtime");
    QProcessEnvironment theEnvironment = GameEnvironment();
    theEnvironment.insert("WAYLAND_DISPLAY", "wayland-kesmor-loss");
    theEnvironment.insert("QT_QPA_PLATFORM", "wayland");
    for (int theRun = 0; theRun < kWaylandRuns && !HasFailure(); theRun++) {
        SCOPED_TRACE("run " + std::to_string(theRun + 1));
        QFile::remove(theRuntime + "/wayland-kesmor-loss");
        QFile::remove(theRuntime + "/wayland-kesmor-loss.lock");
        QProcess theCompositor;
        theCompositor.setProcessEnvironment(theEnvironment);
        theCompositor.setStandardOutputFile(QProcess::nullDevice());
        theCompositor.setStandardErrorFile(QProcess::nullDevice());
        // --debug lets weston-screenshooter take the output's picture.
        theCompositor.start("weston",
            {"--backend=headless-backend.so", "--use-pixman", "--socket=wayland-kesmor-loss",
                "--width=1600", "--height=1000", "--idle-time=0", "--debug"});
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(theRuntime + "/wayland-kesmor-loss"); }, 30))
            << "the compositor did not start";

        QProcess theGame;
        theGame.setProcessEnvironment(theEnvironment);
        theGame.start(KESMOR_PROGRAM, QStringList());
        const QString theShots = itsFolder.filePath("shots");
        ASSERT_TRUE(WaitFor(
            [&] {
                QDir(theShots).removeRecursively();
                QDir().mkpath(theShots);
                Shell("cd '" + theShots + "' && timeout 20 weston-screenshooter", theEnvironment);
                QStringList theFiles = QDir(theShots).entryList({"*.png"});
                return !theFiles.isEmpty()
                    && PanelPixels(QImage(theShots + "/" + theFiles.first())) > 10000;
            },
            30))
            << "the game's window did not come on screen";

        ExpectTheGameEnds(theCompositor, theGame,
            "kesmor: The Wayland connection broke. Did the Wayland compositor die?\n");
    }
}

}  // namespace
