// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorHighlights.h"

#include "KesmorProgress.h"

bool StartHint(ModelData *md)
{
    if (md->itsMazeSize < 2 || md->itsMazeIsSolved || md->itsSlider.itsPlacement != SliderAtNode
        || md->itsDragInProgress || md->itsKeyboardMotion.itsBallIsGliding)
        return false;
    unsigned int d;
    bool theForward;
    if (!FindNextStepToward(md, md->itsSlider.itsNode, md->itsGoal, &d, &theForward))
        return false;
    Highlights &h = md->itsHighlights;
    MazePoint theLower = md->itsSlider.itsNode;
    if (!theForward)
        MazePointCoordinate(theLower, d)--;
    h.itsHintIsShown = true;
    h.itsHintNode = theLower;
    h.itsHintDirection = (uint8_t)d;
    h.itsHintElapsedTime = 0.0;
    NoteAssistance(md);
    md->itsRedrawNeeded = true;
    return true;
}

bool StartBallAndGoalBlink(ModelData *md)
{
    if (md->itsMazeSize < 2)
        return false;
    md->itsHighlights.itsBlinkIsShown = true;
    md->itsHighlights.itsBlinkElapsedTime = 0.0;
    md->itsRedrawNeeded = true;
    return true;
}

void AdvanceHighlights(ModelData *md, double aStep)
{
    Highlights &h = md->itsHighlights;
    if (h.itsHintIsShown) {
        h.itsHintElapsedTime += aStep;
        if (h.itsHintElapsedTime >= kHintDuration) {
            h.itsHintIsShown = false;
            md->itsRedrawNeeded = true;  // the picture without it
        }
    }
    if (h.itsBlinkIsShown) {
        h.itsBlinkElapsedTime += aStep;
        if (h.itsBlinkElapsedTime >= kBallAndGoalBlinkDuration) {
            h.itsBlinkIsShown = false;
            md->itsRedrawNeeded = true;
        }
    }
}

bool HighlightIsRunning(const ModelData *md)
{
    return md->itsHighlights.itsHintIsShown || md->itsHighlights.itsBlinkIsShown;
}
