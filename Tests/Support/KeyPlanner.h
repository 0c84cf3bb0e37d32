// SPDX-License-Identifier: GPL-3.0-or-later
// A player at the keyboard, for the tests: the keys that walk the ball along
// the maze's path to the goal, found by trying each key on a copy of the
// record (a ball key's edge is known the moment it is pressed), and turning
// the view by quarter turns where no arrow leads along the path.
#pragma once

#include "KesmorKeyboard.h"
#include "KesmorModelData.h"
#include "MazeWalk.h"

#include <cstddef>
#include <vector>

struct PlannedKey {
    bool itsIsTurn;
    BallKey itsBallKey;  // when not a turn
    TurnKey itsTurnKey;  // when a turn
    MazePoint itsBallAfter;  // where the ball is once the key's motion is over
};

// The key as xdotool names it, for the tests that type the planned keys.
inline const char *XdotoolKeyName(const PlannedKey &k)
{
    if (k.itsIsTurn) {
        const char *theNames[] = {"shift+Left", "shift+Right", "shift+Up", "shift+Down"};
        return theNames[k.itsTurnKey];
    }
    const char *theNames[] = {"Left", "Right", "Up", "Down", "Prior", "Next"};
    return theNames[k.itsBallKey];
}

// Where aKey sends the ball of aModel (at a node), or false when nowhere.
inline bool BallKeyDestination(const ModelData &aModel, BallKey aKey, MazePoint *aDestination)
{
    ModelData theTrial = aModel;
    HandleBallKey(&theTrial, aKey);
    if (!theTrial.itsGestures.itsKeyboardMotion.itsBallIsGliding)
        return false;
    MazePoint p = theTrial.itsSlider.itsNode;
    if (theTrial.itsGestures.itsKeyboardMotion.itsGlideEnd == 1.0f)
        NodeCoordinate(p, theTrial.itsSlider.itsDirection)++;
    *aDestination = p;
    return true;
}

// Plays a turn out on aModel at once, as the frames would.
inline void TurnAtOnce(ModelData *aModel, TurnKey aKey)
{
    HandleTurnKey(aModel, aKey);
    while (aModel->itsGestures.itsKeyboardMotion.itsViewIsTurning)
        AdvanceKeyboardMotion(aModel, 0.05);
}

// The keys from the ball's node to the goal, turns included; empty if some
// step needs more than three turns.
inline std::vector<PlannedKey> PlanKeysToGoal(const ModelData &aModel)
{
    const std::vector<MazePoint> thePath = PathToGoal(&aModel);
    ModelData thePlan = aModel;
    std::vector<PlannedKey> theKeys;
    const BallKey theBallKeys[] = {
        BallKeyLeft, BallKeyRight, BallKeyUp, BallKeyDown, BallKeyUpInW, BallKeyDownInW};
    const TurnKey theTurnKeys[] = {TurnKeyLeft, TurnKeyRight, TurnKeyUp, TurnKeyDown};
    // No turn first, then one, two and three turns: enough to bring any
    // edge across the screen, where an arrow follows it.
    std::vector<std::vector<TurnKey>> theTurnings = {{}};
    for (std::size_t theStart = 0, theEnd = 1; theTurnings.back().size() < 3;
         theStart = theEnd, theEnd = theTurnings.size())
        for (std::size_t i = theStart; i < theEnd; i++)
            for (TurnKey t : theTurnKeys) {
                std::vector<TurnKey> theLonger = theTurnings[i];
                theLonger.push_back(t);
                theTurnings.push_back(theLonger);
            }

    for (std::size_t i = 1; i < thePath.size(); i++) {
        bool theFound = false;
        for (const std::vector<TurnKey> &theTurning : theTurnings) {
            ModelData theTurned = thePlan;
            for (TurnKey t : theTurning)
                TurnAtOnce(&theTurned, t);
            for (BallKey k : theBallKeys) {
                MazePoint theDestination;
                if (!BallKeyDestination(theTurned, k, &theDestination)
                    || !SameNode(theDestination, thePath[i]))
                    continue;
                for (TurnKey t : theTurning)
                    theKeys.push_back({true, BallKeyLeft, t, thePath[i - 1]});
                theKeys.push_back({false, k, TurnKeyLeft, thePath[i]});
                thePlan = theTurned;
                thePlan.itsSlider = {SliderAtNode, thePath[i], 0, {}, 0.0f};
                theFound = true;
                break;
            }
            if (theFound)
                break;
        }
        if (!theFound)
            return {};
    }
    return theKeys;
}
