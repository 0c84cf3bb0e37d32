// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorHighlights.h"

#include "KesmorProgress.h"

#include <cmath>

namespace {

// Lit in the even stretches of 2 × kHighlightFlashes equal ones.
bool IsLitAt(double anElapsedTime, double aDuration)
{
    // Written as a negated range so that a NaN time is unlit too; a time equal to the duration
    // already counts as over.
    if (!(anElapsedTime >= 0.0 && anElapsedTime < aDuration))
        return false;
    // With three flashes there are six stretches: 0.4 s of 1.0 gives floor(2.4) = 2, lit, and 0.9
    // s gives floor(5.4) = 5, unlit.
    const int theStretch = (int)std::floor(anElapsedTime / aDuration * (2 * kHighlightFlashes));
    return theStretch % 2 == 0;
}

}  // namespace

bool StartHint(ModelData *md)
{
    // The step is looked up from itsNode, so the ball must rest at a node, not partway along an
    // edge.
    if (md->itsMazeSize < 2 || md->itsMazeIsSolved || md->itsSlider.itsPlacement != SliderAtNode
        || md->itsGestures.itsDragInProgress || md->itsGestures.itsKeyboardMotion.itsBallIsGliding)
        return false;
    unsigned int d;
    bool theForward;
    if (!FindNextStepToward(md, md->itsSlider.itsNode, md->itsGoal, &d, &theForward))
        return false;
    Highlights &h = md->itsHighlights;
    // The track is recorded by its lower end: a backward step from coordinate 2 is stored as node
    // 1 with the same direction.
    MazePoint theLower = md->itsSlider.itsNode;
    if (!theForward)
        MazePointCoordinate(theLower, d)--;
    h.itsHintIsShown = true;
    md->itsDrawnHighlights.itsHintNode = theLower;
    md->itsDrawnHighlights.itsHintDirection = (uint8_t)d;
    // Zeroed before NoteHighlightsLit, which reads it; a hint restarted midway thus begins again,
    // lit.
    h.itsHintElapsedTime = 0.0;
    NoteHighlightsLit(md);
    NoteAssistance(md);
    md->itsRedrawNeeded = true;
    return true;
}

// Unlike the hint, this works on a solved maze or with the ball held, and it doesn't call
// NoteAssistance.
bool StartBallAndGoalBlink(ModelData *md)
{
    if (md->itsMazeSize < 2)
        return false;
    md->itsHighlights.itsBlinkIsShown = true;
    md->itsHighlights.itsBlinkElapsedTime = 0.0;
    NoteHighlightsLit(md);
    md->itsRedrawNeeded = true;
    return true;
}

void AdvanceHighlights(ModelData *md, double aStep)
{
    Highlights &h = md->itsHighlights;
    if (h.itsHintIsShown) {
        h.itsHintElapsedTime += aStep;
        // A long step can jump from a lit stretch straight past the end, so the ending itself asks
        // for a redraw.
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
    // Runs after both clocks and flags are settled, so a highlight that has just ended is recorded
    // as unlit.
    NoteHighlightsLit(md);
}

bool HighlightIsRunning(const ModelData *md)
{
    return md->itsHighlights.itsHintIsShown || md->itsHighlights.itsBlinkIsShown;
}

bool HintTrackIsLit(const ModelData *md)
{
    const Highlights &h = md->itsHighlights;
    return h.itsHintIsShown && IsLitAt(h.itsHintElapsedTime, kHintDuration);
}

bool BallAndGoalAreLit(const ModelData *md)
{
    const Highlights &h = md->itsHighlights;
    return h.itsBlinkIsShown && IsLitAt(h.itsBlinkElapsedTime, kBallAndGoalBlinkDuration);
}

void NoteHighlightsLit(ModelData *md)
{
    md->itsDrawnHighlights.itsHintIsLit = HintTrackIsLit(md);
    md->itsDrawnHighlights.itsBallAndGoalAreLit = BallAndGoalAreLit(md);
}

bool HintTrackIsLitInFrame(const DrawnState *d, const GraphicsDataGL *g)
{
    return g->itsWindowBuffers.itsHighlightsShown && d->itsDrawnHighlights.itsHintIsLit;
}

bool BallAndGoalAreLitInFrame(const DrawnState *d, const GraphicsDataGL *g)
{
    return g->itsWindowBuffers.itsHighlightsShown && d->itsDrawnHighlights.itsBallAndGoalAreLit;
}

void GetHighlightColor(const double aColor[3], double aHighlight[4])
{
    // Black or white, whichever contrasts more by relative luminance (they
    // tie at 0.179).
    double theLinear[3];
    for (int i = 0; i < 3; i++) {
        const double c = aColor[i];
        // Undoes the sRGB encoding, since luminance is a weighted sum of linear light: 0.5 becomes
        // about 0.214.
        theLinear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    const double theLuminance =
        0.2126 * theLinear[0] + 0.7152 * theLinear[1] + 0.0722 * theLinear[2];
    // Mid grey, at 0.214, gets the near black; pure blue, at 0.0722, gets white.
    const double v = theLuminance > 0.179 ? 0.08 : 1.0;
    // Written only after all of aColor has been read, which lets the two arrays be the same.
    aHighlight[0] = aHighlight[1] = aHighlight[2] = v;
    aHighlight[3] = 1.0;
}
