// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexX11Frame.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Finds the frame margins by talking to the X server over the toolkit's own xcb connection.
// RequestX11FrameExtents first checks that a live window manager offers the request, then reads
// the extents property, and only when that is absent sends the request and polls for the answer
// until a deadline. The helpers below it each wait for the server's reply, so every lookup costs a
// round trip. Replies are allocated with malloc by xcb, so they are held in unique pointers that
// release them with free.
struct FreeReply {
    void operator()(void *aReply) const { free(aReply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// The 0 passed as only_if_exists makes the server create an unknown name, so XCB_ATOM_NONE comes
// back only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t *c, const char *aName)
{
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> theReply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(aName), aName), nullptr));
    return theReply != nullptr ? theReply->atom : (xcb_atom_t)XCB_ATOM_NONE;
}

// aLength counts 32-bit units, as the protocol does, and a longer property is cut off there. A
// property of another type than aType comes back with no value bytes.
PropertyReply Property(
    xcb_connection_t *c, xcb_window_t aWindow, xcb_atom_t aName, xcb_atom_t aType, uint32_t aLength)
{
    return PropertyReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, aWindow, aName, aType, 0, aLength), nullptr));
}

// The values of a 32-bit property, or none.
const uint32_t *Values(const PropertyReply &aReply, int *aCount)
{
    *aCount = 0;
    // A missing property gives a reply of format 0 and a failed request gives null; both end here
    // with a count of 0.
    if (aReply == nullptr || aReply->format != 32)
        return nullptr;
    *aCount = xcb_get_property_value_length(aReply.get()) / 4;
    // The pointer leads into the reply's own memory, so the caller must keep aReply alive while it
    // reads the values.
    return static_cast<const uint32_t *>(xcb_get_property_value(aReply.get()));
}

// A window manager is running when the root names a check window that names
// itself; a manager that has gone leaves the root's property behind.
bool HasWindowManager(xcb_connection_t *c, xcb_window_t aRoot)
{
    xcb_atom_t theCheck = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    int n = 0;
    PropertyReply theRootReply = Property(c, aRoot, theCheck, XCB_ATOM_WINDOW, 1);
    const uint32_t *theRootValue = Values(theRootReply, &n);
    if (n != 1)
        return false;
    // If the named window no longer exists, this request fails, the reply is null and n falls back
    // to 0, so the stale root property is not believed.
    PropertyReply theChildReply = Property(c, theRootValue[0], theCheck, XCB_ATOM_WINDOW, 1);
    const uint32_t *theChildValue = Values(theChildReply, &n);
    return n == 1 && theChildValue[0] == theRootValue[0];
}

bool Supports(xcb_connection_t *c, xcb_window_t aRoot, xcb_atom_t anAtom)
{
    int n = 0;
    PropertyReply theReply = Property(c, aRoot, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    const uint32_t *theAtoms = Values(theReply, &n);
    for (int i = 0; i < n; i++)
        if (theAtoms[i] == anAtom)
            return true;
    return false;
}

bool ReadFrameExtents(
    xcb_connection_t *c, xcb_window_t aWindow, xcb_atom_t anExtents, uint32_t anExtentsOut[4])
{
    int n = 0;
    PropertyReply theReply = Property(c, aWindow, anExtents, XCB_ATOM_CARDINAL, 4);
    // theValues is null when n is 0, so the count has to be tested before any element is read.
    const uint32_t *theValues = Values(theReply, &n);
    // A frame wider than any screen is a damaged property, not a frame.
    if (n != 4 || theValues[0] > 4096 || theValues[1] > 4096 || theValues[2] > 4096
        || theValues[3] > 4096)
        return false;
    memcpy(anExtentsOut, theValues, 4 * sizeof(uint32_t));
    return true;
}

}  // namespace

bool RequestX11FrameExtents(QWidget *aTopLevel, int aTimeoutMs, QMargins *aMargins)
{
    auto *theX11 = qGuiApp != nullptr
        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    xcb_connection_t *c = theX11 != nullptr ? theX11->connection() : nullptr;
    if (c == nullptr || aTopLevel == nullptr || !aTopLevel->isWindow())
        return false;
    xcb_window_t theRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_atom_t theRequest = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_atom_t theExtents = Atom(c, "_NET_FRAME_EXTENTS");
    // Without these checks a desktop where nobody answers would cost the whole timeout.
    if (!HasWindowManager(c, theRoot) || !Supports(c, theRoot, theRequest))
        return false;

    // The native window must exist for the manager to judge its type and hints.
    xcb_window_t theWindow = (xcb_window_t)aTopLevel->winId();
    uint32_t theValues[4] = {0, 0, 0, 0};
    bool theAnswered = ReadFrameExtents(c, theWindow, theExtents, theValues);
    if (!theAnswered) {
        xcb_client_message_event_t theEvent {};
        theEvent.response_type = XCB_CLIENT_MESSAGE;
        theEvent.format = 32;
        theEvent.window = theWindow;
        theEvent.type = theRequest;
        // The message goes to the root with the substructure masks because that is where a window
        // manager listens; theEvent.window tells it which window is meant.
        xcb_send_event(c, 0, theRoot,
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char *>(&theEvent));
        xcb_flush(c);
        // The toolkit's own thread reads this connection's events, so the
        // answer is looked for rather than waited for.
        const auto theDeadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(aTimeoutMs);
        // The property is read before the clock is tested, so even a timeout of 0 gets one look
        // after the request.
        while (!(theAnswered = ReadFrameExtents(c, theWindow, theExtents, theValues))
            && std::chrono::steady_clock::now() < theDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!theAnswered)
        return false;
    // _NET_FRAME_EXTENTS is left, right, top, bottom, in the server's pixels.
    const double theRatio = aTopLevel->devicePixelRatioF() > 0 ? aTopLevel->devicePixelRatioF() : 1;
    // QMargins takes left, top, right, bottom, hence the order 0, 2, 1, 3 below. At a ratio of
    // 1.5, extents of 1, 1, 37, 1 become 1 on the left, 25 at the top, 1 on the right and 1 at the
    // bottom.
    auto Points = [theRatio](uint32_t aValue) { return (int)std::lround(aValue / theRatio); };
    *aMargins = QMargins(
        Points(theValues[0]), Points(theValues[2]), Points(theValues[1]), Points(theValues[3]));
    return true;
}
