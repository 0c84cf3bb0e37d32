// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window under a real window manager (openbox, on a display of
// its own): the whole frame the manager draws, title bar included, lies
// inside the work area on a first start, with or without a panel and
// whether or not the manager says beforehand what it will draw; a saved
// place that no longer fits gives way to the zoomed window; and what the
// manager reports back (its placing, leaving full screen) writes no
// settings. Without a window manager the bare window opens as it always has.
// The frame is read from the X server, as the window manager publishes it.
#include "AppSupport.h"
#include "TarvexX11Frame.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

QString SettingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/kesmor/kesmor.conf";
}

xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data->root;
}

std::vector<uint32_t> Cardinals(xcb_window_t aWindow, const char *aName, xcb_atom_t aType)
{
    xcb_connection_t *c = XConnection();
    std::vector<uint32_t> theValues;
    if (xcb_get_property_reply_t *theReply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, aWindow, XAtom(aName), aType, 0, 4096), nullptr)) {
        if (theReply->format == 32) {
            auto *theData = static_cast<const uint32_t *>(xcb_get_property_value(theReply));
            theValues.assign(theData, theData + xcb_get_property_value_length(theReply) / 4);
        }
        free(theReply);
    }
    return theValues;
}

bool WindowManagerRuns()
{
    std::vector<uint32_t> theCheck = Cardinals(Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    return theCheck.size() == 1
        && Cardinals(theCheck[0], "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) == theCheck;
}

// The first desktop's work area as the window manager publishes it.
QRect WorkArea()
{
    std::vector<uint32_t> theArea = Cardinals(Root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    if (theArea.size() < 4)
        return QRect();
    return QRect((int)theArea[0], (int)theArea[1], (int)theArea[2], (int)theArea[3]);
}

// _NET_FRAME_EXTENTS as margins (its order is left, right, top, bottom).
QMargins PublishedExtents(xcb_window_t aWindow)
{
    std::vector<uint32_t> e = Cardinals(aWindow, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    return e.size() == 4 ? QMargins((int)e[0], (int)e[2], (int)e[1], (int)e[3]) : QMargins();
}

QRect Geometry(xcb_window_t aWindow)
{
    xcb_connection_t *c = XConnection();
    QRect theRect;
    if (xcb_get_geometry_reply_t *g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, aWindow), nullptr)) {
        theRect =
            QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        free(g);
    }
    return theRect;
}

// Where the client's own area is on the screen.
QRect ClientOnScreen(xcb_window_t aWindow)
{
    xcb_connection_t *c = XConnection();
    QRect theRect = Geometry(aWindow);
    if (xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, aWindow, Root(), 0, 0), nullptr)) {
        theRect.moveTo(t->dst_x, t->dst_y);
        free(t);
    }
    return theRect;
}

// The root's child that holds aWindow: the window manager's frame, or the
// window itself when nobody has framed it.
xcb_window_t TopLevelOf(xcb_window_t aWindow)
{
    xcb_connection_t *c = XConnection();
    xcb_window_t theWindow = aWindow;
    for (int i = 0; i < 16; i++) {
        xcb_query_tree_reply_t *theTree =
            xcb_query_tree_reply(c, xcb_query_tree(c, theWindow), nullptr);
        if (theTree == nullptr)
            return XCB_WINDOW_NONE;
        xcb_window_t theParent = theTree->parent, theRoot = theTree->root;
        free(theTree);
        if (theParent == theRoot)
            return theWindow;
        theWindow = theParent;
    }
    return XCB_WINDOW_NONE;
}

// A second connection to the X server: it watches every top-level window
// the server shows (so a frame drawn for a moment outside the work area is
// seen), and holds the test's panel.
class ServerWatch {
public:
    ServerWatch()
        : c(xcb_connect(nullptr, nullptr))
    {
        if (!isConnected())
            return;
        itsRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        uint32_t theMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, itsRoot, XCB_CW_EVENT_MASK, &theMask);
        xcb_flush(c);
    }
    ~ServerWatch() { xcb_disconnect(c); }

    bool isConnected() const { return xcb_connection_has_error(c) == 0; }

    // Every geometry aWindow had while it was mapped, in order.
    std::vector<QRect> shownGeometries(xcb_window_t aWindow)
    {
        readEvents();
        std::vector<QRect> theShown;
        for (const Shown &s : itsShown)
            if (s.itsWindow == aWindow)
                theShown.push_back(s.itsRect);
        return theShown;
    }

    // A dock along the top or bottom edge that keeps aThickness pixels for itself.
    void putUpPanel(bool anAtTheTop, int aThickness)
    {
        const xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        int theY = anAtTheTop ? 0 : s->height_in_pixels - aThickness;
        itsPanel = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, itsPanel, itsRoot, 0, (int16_t)theY,
            s->width_in_pixels, (uint16_t)aThickness, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            s->root_visual, 0, nullptr);
        uint32_t theType = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, itsPanel, atom("_NET_WM_WINDOW_TYPE"),
            XCB_ATOM_ATOM, 32, 1, &theType);
        uint32_t theEnd = s->width_in_pixels - 1, t = (uint32_t)aThickness;
        // left, right, top, bottom, then each edge's start and end.
        uint32_t thePartial[12] = {
            0, 0, anAtTheTop ? t : 0, anAtTheTop ? 0 : t, 0, 0, 0, 0, 0, theEnd, 0, theEnd};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, itsPanel, atom("_NET_WM_STRUT_PARTIAL"),
            XCB_ATOM_CARDINAL, 32, 12, thePartial);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, itsPanel, atom("_NET_WM_STRUT"),
            XCB_ATOM_CARDINAL, 32, 4, thePartial);
        xcb_map_window(c, itsPanel);
        xcb_flush(c);
    }
    void takeDownPanel()
    {
        if (itsPanel == XCB_WINDOW_NONE)
            return;
        xcb_destroy_window(c, itsPanel);
        xcb_flush(c);
        itsPanel = XCB_WINDOW_NONE;
    }

private:
    struct Shown {
        xcb_window_t itsWindow;
        QRect itsRect;
    };

    xcb_atom_t atom(const char *aName)
    {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, (uint16_t)strlen(aName), aName), nullptr);
        xcb_atom_t theAtom = r != nullptr ? r->atom : (xcb_atom_t)XCB_ATOM_NONE;
        free(r);
        return theAtom;
    }

    void readEvents()
    {
        // A round trip: every event the server sent before it is queued.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            switch (e->response_type & 0x7f) {
                case XCB_CREATE_NOTIFY: {
                    auto *n = reinterpret_cast<xcb_create_notify_event_t *>(e);
                    itsGeometries.push_back({n->window, QRect(n->x, n->y, n->width, n->height)});
                    break;
                }
                case XCB_CONFIGURE_NOTIFY: {
                    auto *n = reinterpret_cast<xcb_configure_notify_event_t *>(e);
                    if (n->event != itsRoot)
                        break;
                    QRect theRect(n->x, n->y, n->width, n->height);
                    geometryOf(n->window) = theRect;
                    if (std::count(itsMapped.begin(), itsMapped.end(), n->window) > 0)
                        itsShown.push_back({n->window, theRect});
                    break;
                }
                case XCB_MAP_NOTIFY: {
                    auto *n = reinterpret_cast<xcb_map_notify_event_t *>(e);
                    if (n->event != itsRoot)
                        break;
                    itsMapped.push_back(n->window);
                    itsShown.push_back({n->window, geometryOf(n->window)});
                    break;
                }
                case XCB_UNMAP_NOTIFY: {
                    auto *n = reinterpret_cast<xcb_unmap_notify_event_t *>(e);
                    itsMapped.erase(std::remove(itsMapped.begin(), itsMapped.end(), n->window),
                        itsMapped.end());
                    break;
                }
                default:
                    break;
            }
            free(e);
        }
    }
    QRect &geometryOf(xcb_window_t aWindow)
    {
        for (Shown &g : itsGeometries)
            if (g.itsWindow == aWindow)
                return g.itsRect;
        itsGeometries.push_back({aWindow, QRect()});
        return itsGeometries.back().itsRect;
    }

    xcb_connection_t *c;
    xcb_window_t itsRoot = XCB_WINDOW_NONE;
    xcb_window_t itsPanel = XCB_WINDOW_NONE;
    std::vector<Shown> itsGeometries;  // each top-level window's latest geometry
    std::vector<xcb_window_t> itsMapped;
    std::vector<Shown> itsShown;
};

// The game launched under openbox, each time as on a first start.
class UnderOpenbox : public LaunchedGame {
protected:
    void SetUp() override
    {
        // The window manager starts beside the test: wait until it has taken
        // the screen and published the work area.
        ASSERT_TRUE(
            ProcessEventsUntil([] { return WindowManagerRuns() && WorkArea().isValid(); }, 30000))
            << "no window manager on this display (run through with-openbox.sh)";
        itsFullScreen = QGuiApplication::primaryScreen()->geometry();
        QFile::remove(SettingsFile());
        ASSERT_TRUE(itsWatch.isConnected());
    }
    void TearDown() override
    {
        if (itsDelegate != nullptr)
            LaunchedGame::TearDown();
        QFile::remove(SettingsFile());
        if (!itsHiddenSupport.empty()) {
            xcb_change_property(XConnection(), XCB_PROP_MODE_REPLACE, Root(),
                XAtom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, (uint32_t)itsHiddenSupport.size(),
                itsHiddenSupport.data());
            xcb_flush(XConnection());
        }
        itsWatch.takeDownPanel();
        // The next test starts with the whole screen to work in.
        EXPECT_TRUE(ProcessEventsUntil([this] {
            return WorkArea() == itsFullScreen
                && QGuiApplication::primaryScreen()->availableGeometry() == itsFullScreen;
        }));
    }

    void Launch()
    {
        LaunchedGame::SetUp();
        if (HasFatalFailure())
            return;
        itsClient = (xcb_window_t)window()->winId();
        ASSERT_TRUE(ProcessEventsUntil([this] { return Framed(); }, 10000))
            << "the window manager never framed the window";
    }
    void Quit()
    {
        LaunchedGame::TearDown();
        itsDelegate.reset();
    }

    // The window manager has framed the window, published the frame, and
    // the toolkit knows where the window is.
    bool Framed() const
    {
        xcb_window_t theFrame = TopLevelOf(itsClient);
        return theFrame != itsClient && theFrame != XCB_WINDOW_NONE
            && Geometry(theFrame) == ClientOnScreen(itsClient).marginsAdded(Extents())
            && ClientOnScreen(itsClient) == window()->geometry();
    }
    QMargins Extents() const { return PublishedExtents(itsClient); }
    QRect FrameOnScreen() const { return Geometry(TopLevelOf(itsClient)); }
    bool FrameFits() const { return Framed() && WorkArea().contains(FrameOnScreen()); }
    std::vector<QRect> ShownFrames() { return itsWatch.shownGeometries(TopLevelOf(itsClient)); }

    void PutUpPanel(bool anAtTheTop)
    {
        itsWatch.putUpPanel(anAtTheTop, 32);
        const QRect theExpected =
            itsFullScreen.adjusted(0, anAtTheTop ? 32 : 0, 0, anAtTheTop ? 0 : -32);
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return WorkArea() == theExpected
                && QGuiApplication::primaryScreen()->availableGeometry() == theExpected;
        })) << "the panel did not shrink the work area";
    }
    // A window manager that does not answer _NET_REQUEST_FRAME_EXTENTS: the
    // frame is known only once it is drawn.
    void HideTheFrameRequest()
    {
        itsHiddenSupport = Cardinals(Root(), "_NET_SUPPORTED", XCB_ATOM_ATOM);
        std::vector<uint32_t> theOthers;
        for (uint32_t a : itsHiddenSupport)
            if (a != XAtom("_NET_REQUEST_FRAME_EXTENTS"))
                theOthers.push_back(a);
        ASSERT_LT(theOthers.size(), itsHiddenSupport.size());
        xcb_change_property(XConnection(), XCB_PROP_MODE_REPLACE, Root(), XAtom("_NET_SUPPORTED"),
            XCB_ATOM_ATOM, 32, (uint32_t)theOthers.size(), theOthers.data());
        ASSERT_TRUE(ProcessEventsUntil([] {
            std::vector<uint32_t> theNow = Cardinals(Root(), "_NET_SUPPORTED", XCB_ATOM_ATOM);
            return std::count(theNow.begin(), theNow.end(), XAtom("_NET_REQUEST_FRAME_EXTENTS"))
                == 0;
        }));
    }

    QRect itsFullScreen;
    xcb_window_t itsClient = XCB_WINDOW_NONE;
    ServerWatch itsWatch;
    std::vector<uint32_t> itsHiddenSupport;
};

std::string Text(const QRect &aRect)
{
    return QString("%1,%2 %3×%4")
        .arg(aRect.x())
        .arg(aRect.y())
        .arg(aRect.width())
        .arg(aRect.height())
        .toStdString();
}

struct FirstStartCase {
    const char *itsName;
    enum { kNoPanel, kPanelAtTheTop, kPanelAtTheBottom } itsPanel;
    bool itsFrameIsToldBeforehand;
};

void PrintTo(const FirstStartCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class OpenboxFirstStart : public UnderOpenbox,
                          public ::testing::WithParamInterface<FirstStartCase> { };

TEST_P(OpenboxFirstStart, TheWholeFrameLiesInsideTheWorkAreaAndTheViewIsSquare)
{
    const FirstStartCase &c = GetParam();
    if (c.itsPanel != FirstStartCase::kNoPanel) {
        ASSERT_NO_FATAL_FAILURE(PutUpPanel(c.itsPanel == FirstStartCase::kPanelAtTheTop));
    }
    if (!c.itsFrameIsToldBeforehand) {
        ASSERT_NO_FATAL_FAILURE(HideTheFrameRequest());
    }
    ASSERT_NO_FATAL_FAILURE(Launch());

    // openbox draws a title bar and borders.
    EXPECT_GT(Extents().top(), 0);
    EXPECT_GT(Extents().bottom(), 0);
    const QRect theArea = WorkArea();
    EXPECT_TRUE(ProcessEventsUntil([this] { return FrameFits(); }, 10000))
        << "frame " << Text(FrameOnScreen()) << " outside the work area " << Text(theArea);
    // As tall as the work area allows: nothing above its top or below its bottom.
    EXPECT_EQ(FrameOnScreen().top(), theArea.top());
    EXPECT_EQ(FrameOnScreen().bottom(), theArea.bottom());
    EXPECT_EQ(view()->width(), view()->height());
    EXPECT_EQ(controller()->controlPanelFrame().itsWidth, 352);
    EXPECT_EQ(window()->contentView()->height(), view()->height());

    std::vector<QRect> theShown = ShownFrames();
    EXPECT_FALSE(theShown.empty());
    // Told beforehand, the window is placed before it is shown: the frame is
    // never seen outside the work area, not even for a moment.
    if (c.itsFrameIsToldBeforehand) {
        for (const QRect &theFrame : theShown)
            EXPECT_TRUE(theArea.contains(theFrame)) << "shown at " << Text(theFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(UnderOpenbox, OpenboxFirstStart,
    ::testing::Values(FirstStartCase {"NoPanel", FirstStartCase::kNoPanel, true},
        FirstStartCase {"PanelAtTheTop", FirstStartCase::kPanelAtTheTop, true},
        FirstStartCase {"PanelAtTheBottom", FirstStartCase::kPanelAtTheBottom, true},
        FirstStartCase {"FrameNotToldBeforehand", FirstStartCase::kNoPanel, false},
        FirstStartCase {
            "FrameNotToldBeforehandPanelAtTheTop", FirstStartCase::kPanelAtTheTop, false}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

struct RestoreCase {
    const char *itsName;
    QRect itsSaved;
    bool itsFits;  // with the frame, inside the work area
};

void PrintTo(const RestoreCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class OpenboxRestore : public UnderOpenbox, public ::testing::WithParamInterface<RestoreCase> { };

TEST_P(OpenboxRestore, ASavedPlaceIsKeptOnlyWhenItsFrameFits)
{
    const RestoreCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(ProcessEventsUntil([this] { return FrameFits(); }, 10000));
    const QRect theZoomed = window()->geometry();
    Quit();
    {
        QSettings theSettings(SettingsFile(), QSettings::IniFormat);
        theSettings.setValue("window geometry", c.itsSaved);
    }

    ASSERT_NO_FATAL_FAILURE(Launch());
    const QRect theExpected = c.itsFits ? c.itsSaved : theZoomed;
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return FrameFits() && window()->geometry() == theExpected; }, 10000))
        << "window at " << Text(window()->geometry()) << ", frame " << Text(FrameOnScreen())
        << ", expected " << Text(theExpected);
    // Longer than a save waits for the window system's reports to stop.
    ProcessEventsFor(1500);
    EXPECT_EQ(window()->geometry(), theExpected);
    for (const QRect &theFrame : ShownFrames())
        EXPECT_TRUE(WorkArea().contains(theFrame)) << "shown at " << Text(theFrame);
    // Settings are the user's: the game's own placing leaves them as they were.
    EXPECT_EQ(QSettings(SettingsFile(), QSettings::IniFormat).value("window geometry").toRect(),
        c.itsSaved);
}

// The screen is 1920 × 1080; openbox's frame is 1 px at the sides, a 20 px
// title bar and a 5 px handle.
INSTANTIATE_TEST_SUITE_P(UnderOpenbox, OpenboxRestore,
    ::testing::Values(RestoreCase {"FitsWithItsFrame", QRect(300, 200, 800, 600), true},
        RestoreCase {"OnAScreenThatIsGone", QRect(3000, 2000, 800, 600), false},
        RestoreCase {"LargerThanTheScreen", QRect(100, 100, 2400, 1400), false},
        RestoreCase {"TitleBarAboveTheScreen", QRect(0, 0, 800, 600), false},
        RestoreCase {"HandleBelowTheScreen", QRect(300, 480, 800, 600), false}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

struct ReportedBackCase {
    const char *itsName;
    bool itsTogglesFullScreen;
};

void PrintTo(const ReportedBackCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class OpenboxReportsBack : public UnderOpenbox,
                           public ::testing::WithParamInterface<ReportedBackCase> { };

TEST_P(OpenboxReportsBack, WritesNoSettings)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(ProcessEventsUntil([this] { return FrameFits(); }, 10000));
    const QRect theZoomed = window()->geometry();
    if (GetParam().itsTogglesFullScreen) {
        // F11 as a player presses it, in the window the manager has activated.
        ASSERT_TRUE(Xdo({"windowactivate", "--sync", QString::number(itsClient)}));
        ASSERT_TRUE(Xdo({"key", "F11"}));
        ASSERT_TRUE(ProcessEventsUntil(
            [this] {
                return window()->isFullScreen() && ClientOnScreen(itsClient) == itsFullScreen;
            },
            10000))
            << "the window manager did not make the window full screen";
        ASSERT_TRUE(Xdo({"key", "F11"}));
        // The manager puts the window back where it was and says so.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return !window()->isFullScreen() && Framed() && window()->geometry() == theZoomed;
            },
            10000))
            << "back at " << Text(window()->geometry()) << ", zoomed at " << Text(theZoomed);
    }
    // Longer than a save waits for a drag to end.
    ProcessEventsFor(1500);
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
    Quit();  // with anything still to write
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
}

INSTANTIATE_TEST_SUITE_P(UnderOpenbox, OpenboxReportsBack,
    ::testing::Values(
        ReportedBackCase {"ItsPlacing", false}, ReportedBackCase {"LeavingFullScreen", true}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

// A user's move is kept although full screen comes before the save does:
// the place kept is the one the window returns to, never the full screen.
TEST_F(UnderOpenbox, AMoveJustBeforeFullScreenIsSavedAsTheNormalPlace)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(ProcessEventsUntil([this] { return FrameFits(); }, 10000));
    const QRect theMoved = window()->geometry().translated(100, 0);
    ASSERT_TRUE(WorkArea().contains(theMoved.marginsAdded(Extents())));
    ASSERT_TRUE(Xdo({"windowactivate", "--sync", QString::number(itsClient)}));
    // Through the window manager, as a drag of the title bar moves it.
    ASSERT_TRUE(Xdo({"windowmove", QString::number(itsClient), QString::number(theMoved.x()),
        QString::number(theMoved.y())}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return window()->geometry() == theMoved; }, 10000));
    ASSERT_TRUE(Xdo({"key", "F11"}));
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return window()->isFullScreen() && ClientOnScreen(itsClient) == itsFullScreen; },
        10000));
    ProcessEventsFor(1500);
    const QVariant theSavedMeanwhile =
        QSettings(SettingsFile(), QSettings::IniFormat).value("window geometry");
    EXPECT_TRUE(!theSavedMeanwhile.isValid() || theSavedMeanwhile.toRect() == theMoved)
        << "saved " << Text(theSavedMeanwhile.toRect()) << " in full screen";

    ASSERT_TRUE(Xdo({"key", "F11"}));
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !window()->isFullScreen() && window()->geometry() == theMoved; }, 10000));
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return QSettings(SettingsFile(), QSettings::IniFormat).value("window geometry").toRect()
            == theMoved;
    }));
}

// The shared display of the other window tests has no window manager.
class NoWindowManager : public LaunchedGame {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(WindowManagerRuns()) << "this test needs a display without a window manager";
        QFile::remove(SettingsFile());
        LaunchedGame::SetUp();
    }
    void TearDown() override
    {
        LaunchedGame::TearDown();
        QFile::remove(SettingsFile());
    }
};

TEST_F(NoWindowManager, TheBareWindowOpensZoomedAtTheTopOfTheScreen)
{
    QMargins theMargins(7, 7, 7, 7);
    EXPECT_FALSE(RequestX11FrameExtents(window(), 200, &theMargins));
    EXPECT_EQ(theMargins, QMargins(7, 7, 7, 7));
    EXPECT_EQ(window()->frameGeometry(), window()->geometry());

    // The menu bar at the screen's top edge, the square view as tall as the rest.
    const QRect theScreen = window()->screen()->availableGeometry();
    const int theMenu = window()->menuBarHeight();
    const QRect theContent =
        KesmorWindowController::StandardContentRect(theScreen.adjusted(0, theMenu, 0, 0));
    EXPECT_EQ(window()->geometry(), theContent.adjusted(0, -theMenu, 0, 0));
    EXPECT_EQ(window()->geometry().topLeft(), theScreen.topLeft());
    EXPECT_EQ(window()->geometry().height(), theScreen.height());
    EXPECT_EQ(view()->width(), view()->height());
    EXPECT_EQ(ClientOnScreen((xcb_window_t)window()->winId()), window()->geometry());
}

}  // namespace
