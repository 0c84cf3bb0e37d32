// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's game controllers, pumped when a descriptor SDL reads is readable.
#include "TarvexGamepad.h"

#include <QSocketNotifier>
#include <QTimer>

#include <SDL.h>

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

// Finds which descriptors SDL opens, by listing the process's descriptors before and after an SDL
// call, and puts a socket notifier on those that report hot-plug or a pad's input. A notifier that
// fires runs pumpEvents, which empties SDL's queue, opens and closes pads and emits the signals. A
// Watch ties one notifier to its pad, so that closing the pad drops the notifier too. Between
// start and stop, the open pads and the watches have to stay in step with what SDL holds open.
struct TarvexGamepads::Watch {
    std::unique_ptr<QSocketNotifier> itsNotifier;
    int32_t itsPad;  // −1 for hot-plug
};

namespace {

// The process's descriptors and what each one is.
std::map<int, std::string> OpenDescriptors()
{
    std::map<int, std::string> theDescriptors;
    DIR *theFolder = opendir("/proc/self/fd");
    if (theFolder == nullptr)
        return theDescriptors;
    // The listing opens a descriptor of its own, gone once closedir runs, so it is left out of the
    // result.
    const int theFolderDescriptor = dirfd(theFolder);
    while (const dirent *theEntry = readdir(theFolder)) {
        if (theEntry->d_name[0] == '.')
            continue;
        const int theDescriptor = atoi(theEntry->d_name);
        if (theDescriptor == theFolderDescriptor)
            continue;
        char theTarget[512];
        const std::string thePath = std::string("/proc/self/fd/") + theEntry->d_name;
        // readlink writes no terminating zero, so one byte of the buffer is kept free for it.
        const ssize_t n = readlink(thePath.c_str(), theTarget, sizeof theTarget - 1);
        if (n <= 0)
            continue;
        theTarget[n] = 0;
        theDescriptors[theDescriptor] = theTarget;
    }
    closedir(theFolder);
    return theDescriptors;
}

// The inodes of the kernel's uevent sockets (netlink protocol 15), which
// udev monitors are.
std::set<std::string> UeventSocketInodes()
{
    std::set<std::string> theInodes;
    FILE *theTable = fopen("/proc/net/netlink", "re");
    if (theTable == nullptr)
        return theInodes;
    char theLine[512];
    if (fgets(theLine, sizeof theLine, theTable) != nullptr) {  // the heading
        while (fgets(theLine, sizeof theLine, theTable) != nullptr) {
            char theSocket[64];
            int theProtocol = -1;
            unsigned long long theInode = 0;
            // The inode is the tenth column: the first two are read, seven are skipped, and
            // skipped ones do not count in the result, hence 3 for a full match. The heading was
            // read off before the loop.
            if (sscanf(theLine, "%63s %d %*s %*s %*s %*s %*s %*s %*s %llu", theSocket, &theProtocol,
                    &theInode)
                    == 3
                && theProtocol == 15)
                theInodes.insert(std::to_string(theInode));
        }
    }
    fclose(theTable);
    return theInodes;
}

// The descriptors in anAfter that were not in aBefore.
std::map<int, std::string> NewDescriptors(
    const std::map<int, std::string> &aBefore, const std::map<int, std::string> &anAfter)
{
    std::map<int, std::string> theNew;
    for (const auto &d : anAfter) {
        auto theOld = aBefore.find(d.first);
        if (theOld == aBefore.end() || theOld->second != d.second)
            theNew.insert(d);
    }
    return theNew;
}

// The zero timeout makes poll return at once. A hang-up or an error counts as readable, since a
// notifier would keep firing on those as well.
bool IsReadable(int aDescriptor)
{
    pollfd theWait = {aDescriptor, POLLIN, 0};
    return poll(&theWait, 1, 0) > 0 && (theWait.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

TarvexGamepads::TarvexGamepads() = default;

TarvexGamepads::~TarvexGamepads()
{
    stop();
}

bool TarvexGamepads::start()
{
    if (itsIsStarted)
        return true;
    // The terminal's Ctrl+C and the desktop's SIGTERM stay the program's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With the HIDAPI drivers off, SDL reads pads from device nodes, whose paths openPad can match
    // against descriptors. Hints have to be set before the subsystem starts.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    const std::map<int, std::string> theBefore = OpenDescriptors();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    itsIsStarted = true;
    const std::set<std::string> theUevents = UeventSocketInodes();
    for (const auto &d : NewDescriptors(theBefore, OpenDescriptors())) {
        const std::string &theWhat = d.second;
        bool theHotPlug = theWhat == "anon_inode:inotify";
        // The inode stands between the brackets: "socket:[12345]" has 14 characters, so substr(8,
        // 5) gives "12345".
        if (theWhat.rfind("socket:[", 0) == 0 && theWhat.back() == ']')
            theHotPlug = theUevents.count(theWhat.substr(8, theWhat.size() - 9)) != 0;
        if (theHotPlug)
            watch(d.first, -1);
    }
    // The pads already there are announced in SDL's queue.
    QTimer::singleShot(0, this, &TarvexGamepads::pumpEvents);
    return true;
}

void TarvexGamepads::stop()
{
    if (!itsIsStarted)
        return;
    // closePad erases the entry it is given, so begin() moves on and the loop ends; padRemoved is
    // emitted for each pad.
    while (!itsPads.empty())
        closePad(itsPads.begin()->first);
    // The hot-plug notifiers go before SDL closes the descriptors they watch.
    itsWatches.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    itsIsStarted = false;
}

void TarvexGamepads::pumpEvents()
{
    // A slot that runs an event loop of its own may bring us back here.
    if (!itsIsStarted || itsIsPumping)
        return;
    itsIsPumping = true;
    itsPumpCount++;
    SDL_PumpEvents();
    SDL_Event theEvents[32];
    int n;
    // Events are taken in batches of 32 until the queue is empty. Both loops test itsIsStarted
    // because a slot may call stop, after which the rest of the batch must not be handled.
    while (itsIsStarted
        && (n = SDL_PeepEvents(theEvents, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < n && itsIsStarted; i++) {
            const SDL_Event &e = theEvents[i];
            switch (e.type) {
                case SDL_CONTROLLERDEVICEADDED:
                    // Here "which" is a device index, while in the other events it is the instance
                    // id that itsPads is keyed by.
                    openPad(e.cdevice.which);
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    closePad(e.cdevice.which);
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    if (itsPads.count(e.cbutton.which) != 0)
                        emit buttonChanged(
                            e.cbutton.which, e.cbutton.button, e.cbutton.state == SDL_PRESSED);
                    break;
                case SDL_CONTROLLERAXISMOTION:
                    if (itsPads.count(e.caxis.which) != 0)
                        emit axisChanged(e.caxis.which, e.caxis.axis, e.caxis.value);
                    break;
                default:
                    break;
            }
        }
    }
    itsIsPumping = false;
    restWatchesLeftReadable();
}

void TarvexGamepads::openPad(int aDeviceIndex)
{
    const SDL_JoystickID thePad = SDL_JoystickGetDeviceInstanceID(aDeviceIndex);
    // The id is negative when the index no longer names a device; a pad announced twice is opened
    // once.
    if (thePad < 0 || itsPads.count(thePad) != 0)
        return;
    const std::map<int, std::string> theBefore = OpenDescriptors();
    SDL_GameController *theController = SDL_GameControllerOpen(aDeviceIndex);
    if (theController == nullptr)
        return;
    itsPads[thePad] = theController;
    // The node SDL reads this pad from (a virtual pad has none).
    if (const char *thePath = SDL_GameControllerPath(theController))
        for (const auto &d : NewDescriptors(theBefore, OpenDescriptors()))
            if (d.second == thePath)
                watch(d.first, thePad);
    emit padAdded(thePad);
}

void TarvexGamepads::closePad(int32_t aPad)
{
    auto thePad = itsPads.find(aPad);
    if (thePad == itsPads.end())
        return;
    // Before SDL closes the descriptor, whose number may soon be another's.
    unwatchPad(aPad);
    SDL_GameControllerClose(static_cast<SDL_GameController *>(thePad->second));
    // Erased before the signal, so a slot that asks for pads() no longer finds this one.
    itsPads.erase(thePad);
    emit padRemoved(aPad);
}

void TarvexGamepads::watch(int aDescriptor, int32_t aPad)
{
    std::unique_ptr<Watch> theWatch(new Watch);
    theWatch->itsNotifier.reset(new QSocketNotifier(aDescriptor, QSocketNotifier::Read));
    theWatch->itsPad = aPad;
    connect(theWatch->itsNotifier.get(), &QSocketNotifier::activated, this,
        &TarvexGamepads::pumpEvents);
    itsWatches[aDescriptor] = std::move(theWatch);
}

void TarvexGamepads::unwatchPad(int32_t aPad)
{
    for (auto w = itsWatches.begin(); w != itsWatches.end();)
        w = w->second->itsPad == aPad ? itsWatches.erase(w) : std::next(w);
}

// A notifier fires for as long as its descriptor is readable, so one that SDL's pump left unread
// would spin the event loop. It is switched off for a second and then tried again; pumps started
// by other watches go on meanwhile. A watch already resting is passed over, so it gets no second
// timer.
void TarvexGamepads::restWatchesLeftReadable()
{
    for (auto &w : itsWatches) {
        QSocketNotifier *theNotifier = w.second->itsNotifier.get();
        if (!theNotifier->isEnabled() || !IsReadable(w.first))
            continue;
        theNotifier->setEnabled(false);
        const int theDescriptor = w.first;
        QTimer::singleShot(1000, this, [this, theDescriptor, theNotifier] {
            auto theWatch = itsWatches.find(theDescriptor);
            // Within that second the watch may have been dropped and its number taken by another,
            // so the notifier is compared before it is touched.
            if (theWatch != itsWatches.end() && theWatch->second->itsNotifier.get() == theNotifier)
                theNotifier->setEnabled(true);
        });
    }
}

std::vector<int32_t> TarvexGamepads::pads() const
{
    std::vector<int32_t> thePads;
    for (const auto &p : itsPads)
        thePads.push_back(p.first);
    return thePads;
}

bool TarvexGamepads::anyPadHasRumble() const
{
    for (const auto &p : itsPads)
        if (SDL_GameControllerHasRumble(static_cast<SDL_GameController *>(p.second)))
            return true;
    return false;
}

// The low-frequency motor runs at 0x6000 of 0xFFFF, about 37%, and the high-frequency one at
// 0xC000, about 75%. Pads without rumble are passed over, and one pad's failure does not keep the
// others from rumbling. The extra pump is needed because pumps otherwise wait for a readable
// descriptor: for 200 ms it comes at 220 ms.
void TarvexGamepads::rumble(uint32_t aMilliseconds)
{
    bool theRumbles = false;
    for (const auto &p : itsPads) {
        SDL_GameController *theController = static_cast<SDL_GameController *>(p.second);
        if (SDL_GameControllerHasRumble(theController))
            theRumbles |=
                SDL_GameControllerRumble(theController, 0x6000, 0xC000, aMilliseconds) == 0;
    }
    // SDL ends the rumble at its next pump after the time is up.
    if (theRumbles)
        QTimer::singleShot(aMilliseconds + 20, this, &TarvexGamepads::pumpEvents);
}

// Holds the hot-plug descriptors as well as the pads', including those whose notifier is resting.
std::vector<int> TarvexGamepads::watchedDescriptors() const
{
    std::vector<int> theDescriptors;
    for (const auto &w : itsWatches)
        theDescriptors.push_back(w.first);
    return theDescriptors;
}
