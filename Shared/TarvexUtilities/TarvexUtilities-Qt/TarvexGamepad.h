// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepads, through SDL's game controller layer, read on the main thread
// and only when there is something to read: no thread and no timer of ours.
//
// SDL reads its devices when its events are pumped. The descriptors it reads
// are watched in the event loop instead of pumping on a schedule: the udev
// monitor (or inotify) sockets that SDL opens for hot-plug, and each open
// pad's evdev node. When one of them is readable the events are pumped and
// handed on as signals. SDL's HIDAPI drivers are kept off: they read raw
// HID reports, which some pads send hundreds of times a second while
// untouched; the kernel's evdev drivers only report changes. A descriptor
// that SDL leaves unread is looked at again a second later, not at once.
//
// Buttons and axes are SDL's game controller numbers, with SDL's button
// labels (on a Nintendo-layout pad, A is the button labelled A). Pads are
// named by their SDL instance ids. Main thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

class TarvexGamepads : public QObject {
    Q_OBJECT
public:
    TarvexGamepads();
    ~TarvexGamepads() override;

    // Starts SDL's game controllers and opens the pads already connected
    // (their padAdded comes from the event loop). False, with nothing
    // started, when SDL cannot; safe to repeat.
    bool start();
    // Closes the pads and stops SDL's game controllers; safe to repeat.
    void stop();
    bool isStarted() const { return itsIsStarted; }

    // Reads what SDL has for us and sends the signals. The watched
    // descriptors call it; so may a caller that changed a virtual pad.
    void pumpEvents();

    std::vector<int32_t> pads() const;
    // Whether some connected pad can rumble.
    bool anyPadHasRumble() const;
    // A rumble of every pad that has one, stopped after aMilliseconds.
    void rumble(uint32_t aMilliseconds);
    // The descriptors watched now (hot-plug and pads), for the curious.
    std::vector<int> watchedDescriptors() const;
    // How many times the events were pumped: each one is a wakeup of ours.
    uint64_t pumpCount() const { return itsPumpCount; }

signals:
    void padAdded(int32_t aPad);
    // After the pad is closed: a button it held sends no release.
    void padRemoved(int32_t aPad);
    void buttonChanged(int32_t aPad, int aButton, bool aDown);
    void axisChanged(int32_t aPad, int anAxis, int aValue);

private:
    struct Watch;
    void openPad(int aDeviceIndex);
    void closePad(int32_t aPad);
    void watch(int aDescriptor, int32_t aPad);
    void unwatchPad(int32_t aPad);
    // A descriptor still readable after the pump waits a second.
    void restWatchesLeftReadable();

    bool itsIsStarted = false;
    bool itsIsPumping = false;
    uint64_t itsPumpCount = 0;
    std::map<int32_t, void *> itsPads;  // SDL_GameController by instance id
    std::map<int, std::unique_ptr<Watch>> itsWatches;  // by descriptor
};
