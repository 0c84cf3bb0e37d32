// SPDX-License-Identifier: GPL-3.0-or-later
// Support for the application tests: waits that keep the event loop
// running, the launched game as a fixture, outside programs (xdotool, xclip)
// run while our loop serves their X requests, the close request a window
// manager sends, the X stacking order, and screen captures.
#pragma once

#include "ProcessEvents.h"

#include "KesmorAppDelegate.h"
#include "KesmorGameView.h"
#include "KesmorWindowController.h"
#include "TarvexAudio.h"
#include "TarvexLanguage.h"
#include "TarvexStringQt.h"
#include "TarvexWindowQt.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

struct ProgramResult {
    bool itsFinished = false;  // ended by itself, not by a signal or the timeout
    int itsExitCode = -1;
    QByteArray itsOutput;
};

// Our event loop keeps running meanwhile: the program may ask us for the
// clipboard, or send us input that we must handle.
inline ProgramResult RunProgram(
    const QString &aProgram, const QStringList &anArguments, int aTimeoutMs = 10000)
{
    ProgramResult theResult;
    QProcess theProcess;
    theProcess.start(aProgram, anArguments);
    if (!theProcess.waitForStarted(5000))
        return theResult;
    bool theEnded =
        ProcessEventsUntil([&] { return theProcess.state() == QProcess::NotRunning; }, aTimeoutMs);
    if (!theEnded) {
        theProcess.kill();
        theProcess.waitForFinished();
        return theResult;
    }
    theResult.itsFinished = theProcess.exitStatus() == QProcess::NormalExit;
    theResult.itsExitCode = theProcess.exitCode();
    theResult.itsOutput = theProcess.readAllStandardOutput();
    return theResult;
}

// xdotool's input goes through the X server (XTEST), as a user's would.
inline bool Xdo(const QStringList &anArguments)
{
    ProgramResult theResult = RunProgram("xdotool", anArguments);
    return theResult.itsFinished && theResult.itsExitCode == 0;
}

inline QStringList At(QPoint aGlobalPoint)
{
    return {QString::number(aGlobalPoint.x()), QString::number(aGlobalPoint.y())};
}

inline bool ClickAt(QPoint aGlobalPoint)
{
    return Xdo(QStringList {"mousemove"} + At(aGlobalPoint) + QStringList {"click", "1"});
}

inline QPoint CenterOf(const QWidget *aWidget)
{
    return aWidget->mapToGlobal(aWidget->rect().center());
}

inline xcb_connection_t *XConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_atom_t XAtom(const char *aName)
{
    xcb_intern_atom_reply_t *theReply = xcb_intern_atom_reply(
        XConnection(), xcb_intern_atom(XConnection(), 0, (uint16_t)strlen(aName), aName), nullptr);
    xcb_atom_t theAtom = theReply != nullptr ? theReply->atom : (xcb_atom_t)XCB_ATOM_NONE;
    free(theReply);
    return theAtom;
}

// What a window manager's close button sends: WM_DELETE_WINDOW.
inline void SendCloseRequest(xcb_window_t aWindow)
{
    xcb_client_message_event_t theEvent {};
    theEvent.response_type = XCB_CLIENT_MESSAGE;
    theEvent.format = 32;
    theEvent.window = aWindow;
    theEvent.type = XAtom("WM_PROTOCOLS");
    theEvent.data.data32[0] = XAtom("WM_DELETE_WINDOW");
    theEvent.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(XConnection(), 0, aWindow, XCB_EVENT_MASK_NO_EVENT,
        reinterpret_cast<const char *>(&theEvent));
    xcb_flush(XConnection());
}

inline void SendCloseRequest(QWidget *aWindow)
{
    SendCloseRequest((xcb_window_t)aWindow->winId());
}

// The root's children, bottom first: with no window manager, the top-level
// windows themselves.
inline std::vector<xcb_window_t> StackingOrder()
{
    xcb_connection_t *c = XConnection();
    xcb_window_t theRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> theWindows;
    if (xcb_query_tree_reply_t *theTree =
            xcb_query_tree_reply(c, xcb_query_tree(c, theRoot), nullptr)) {
        xcb_window_t *theChildren = xcb_query_tree_children(theTree);
        theWindows.assign(theChildren, theChildren + xcb_query_tree_children_length(theTree));
        free(theTree);
    }
    return theWindows;
}

inline int StackingIndex(xcb_window_t aWindow)
{
    std::vector<xcb_window_t> theOrder = StackingOrder();
    for (size_t i = 0; i < theOrder.size(); i++)
        if (theOrder[i] == aWindow)
            return (int)i;
    return -1;
}

struct TopLevelWindow {
    xcb_window_t itsWindow;
    QString itsTitle;
    bool itsIsViewable;
};

// The top-level windows that a process has made, by their _NET_WM_PID.
inline std::vector<TopLevelWindow> TopLevelWindowsOf(qint64 aPid)
{
    xcb_connection_t *c = XConnection();
    xcb_atom_t thePidAtom = XAtom("_NET_WM_PID"), theNameAtom = XAtom("_NET_WM_NAME"),
               theUTF8 = XAtom("UTF8_STRING");
    std::vector<TopLevelWindow> theWindows;
    for (xcb_window_t w : StackingOrder()) {
        xcb_get_property_reply_t *thePid = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, thePidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        bool theMatch = thePid != nullptr && xcb_get_property_value_length(thePid) == 4
            && *(uint32_t *)xcb_get_property_value(thePid) == (uint32_t)aPid;
        free(thePid);
        if (!theMatch)
            continue;
        TopLevelWindow theWindow {w, QString(), false};
        if (xcb_get_property_reply_t *theName = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, theNameAtom, theUTF8, 0, 1024), nullptr)) {
            theWindow.itsTitle = QString::fromUtf8((const char *)xcb_get_property_value(theName),
                xcb_get_property_value_length(theName));
            free(theName);
        }
        if (xcb_get_window_attributes_reply_t *theAttributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
            theWindow.itsIsViewable = theAttributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(theAttributes);
        }
        theWindows.push_back(theWindow);
    }
    return theWindows;
}

// What the screen shows in a rectangle of global coordinates.
inline QImage CaptureScreen(const QRect &aRect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, aRect.x(), aRect.y(), aRect.width(), aRect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QString Localized(const Char16 *aKey)
{
    return GetQStringFromZeroTerminatedString(GetLocalizedText(aKey));
}

inline QString ResourcePath(const QString &aRelativePath)
{
    const char *theFolder = getenv("KESMOR_RESOURCE_DIR");
    return QString::fromLocal8Bit(theFolder != nullptr ? theFolder : "") + "/" + aRelativePath;
}

// The game as main starts it: one KesmorAppDelegate, launched, with its
// window on screen and the keyboard in the game view.
class LaunchedGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        itsDelegate.reset(new KesmorAppDelegate);
        ASSERT_TRUE(ProcessEventsUntil([this] { return itsDelegate->hasFinishedLaunching(); }));
        ASSERT_NE(controller(), nullptr);
        ASSERT_TRUE(ProcessEventsUntil([this] { return view()->isExposed(); }));
        window()->activateWindow();
        ProcessEventsFor(50);
    }
    void TearDown() override
    {
        itsDelegate.reset();
        // What a new process starts with: the switch on.
        SetSoundEffectsSwitch(true);
        ProcessEventsFor(20);
    }

    KesmorWindowController *controller() const { return itsDelegate->gameWindowController(); }
    KesmorGameView *view() const { return controller()->gameView(); }
    TarvexWindowQt *window() const { return controller()->window(); }

    QMenu *menuOf(const QString &aKey) const
    {
        return itsDelegate->mainMenu()->findChild<QMenu *>(aKey, Qt::FindDirectChildrenOnly);
    }
    QAction *itemOf(const QString &aMenuKey, const QString &anItemKey) const
    {
        for (QAction *theItem : menuOf(aMenuKey)->actions())
            if (theItem->objectName() == anItemKey)
                return theItem;
        return nullptr;
    }

    // Opens a menu as a user does: a click on its title in the menu bar.
    bool OpenMenu(const QString &aMenuKey)
    {
        QMenuBar *theBar = itsDelegate->mainMenu();
        QMenu *theMenu = menuOf(aMenuKey);
        QPoint theTitle = theBar->actionGeometry(theMenu->menuAction()).center();
        return ClickAt(theBar->mapToGlobal(theTitle)) && ProcessEventsUntil([theMenu] {
            return QApplication::activePopupWidget() == theMenu;
        });
    }
    // Chooses an item of the open menu with a click.
    bool ChooseItem(const QString &aMenuKey, const QString &anItemKey)
    {
        QMenu *theMenu = menuOf(aMenuKey);
        QAction *theItem = itemOf(aMenuKey, anItemKey);
        return theItem != nullptr
            && ClickAt(theMenu->mapToGlobal(theMenu->actionGeometry(theItem).center()))
            && ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; });
    }
    // Puts the keyboard into the game view with a click on its empty corner.
    bool FocusGameView()
    {
        return ClickAt(view()->mapToGlobal(QPoint(3, 3)))
            && ProcessEventsUntil([this] { return QGuiApplication::focusWindow() == view(); });
    }

    template <typename F> auto WithModel(F aWork)
    {
        ModelData *md = nullptr;
        controller()->model()->lockModelData(&md);
        auto theResult = aWork(md);
        controller()->model()->unlockModelData(&md);
        return theResult;
    }

    std::unique_ptr<KesmorAppDelegate> itsDelegate;
};
