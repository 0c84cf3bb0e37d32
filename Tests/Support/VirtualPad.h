// SPDX-License-Identifier: GPL-3.0-or-later
// A game controller for the tests: SDL's virtual joystick, which SDL's game
// controller layer sees as any other pad (no uinput needed). Its rumble
// calls are counted. Press and Move change its state; the pads' owner must
// then pump SDL's events, as a readable device node would make it.
#pragma once

#include <SDL.h>

#include <atomic>

class VirtualPad {
public:
    explicit VirtualPad(bool aHasRumble = true)
    {
        SDL_VirtualJoystickDesc theDesc;
        SDL_zero(theDesc);
        theDesc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        theDesc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        theDesc.naxes = SDL_CONTROLLER_AXIS_MAX;
        theDesc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        theDesc.name = "Kesmor Test Pad";
        theDesc.userdata = this;
        if (aHasRumble)
            theDesc.Rumble = [](void *aSelf, Uint16 aLow, Uint16 aHigh) {
                if (aLow != 0 || aHigh != 0)
                    static_cast<VirtualPad *>(aSelf)->itsRumbles++;
                return 0;
            };
        itsDeviceIndex = SDL_JoystickAttachVirtualEx(&theDesc);
        if (itsDeviceIndex >= 0)
            itsPad = SDL_JoystickGetDeviceInstanceID(itsDeviceIndex);
    }
    ~VirtualPad() { unplug(); }

    bool isPlugged() const { return itsDeviceIndex >= 0; }
    SDL_JoystickID instanceID() const { return itsPad; }
    void unplug()
    {
        if (itsDeviceIndex < 0)
            return;
        // The device index may have moved as other pads came and went.
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == itsPad) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        itsDeviceIndex = -1;
    }
    // The pad's own joystick, opened by the game (SDL counts the openings).
    SDL_Joystick *joystick() const { return SDL_JoystickFromInstanceID(itsPad); }
    bool press(SDL_GameControllerButton aButton, bool aDown)
    {
        return joystick() != nullptr
            && SDL_JoystickSetVirtualButton(joystick(), aButton, aDown ? 1 : 0) == 0;
    }
    bool move(SDL_GameControllerAxis anAxis, int16_t aValue)
    {
        return joystick() != nullptr && SDL_JoystickSetVirtualAxis(joystick(), anAxis, aValue) == 0;
    }
    int rumbles() const { return itsRumbles.load(); }

private:
    int itsDeviceIndex = -1;
    SDL_JoystickID itsPad = -1;
    std::atomic<int> itsRumbles {0};
};
