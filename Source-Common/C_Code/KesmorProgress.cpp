// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorProgress.h"

#include "TarvexRumble.h"
#include "TarvexSound.h"

#include <cstring>
#include <initializer_list>

namespace {

inline bool SamePoint(const MazePoint &a, const MazePoint &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The coordinates index the array unchecked, so p must be a node of the present maze.
inline const MazeNode &NodeAt(const ModelData *md, const MazePoint &p)
{
    return md->itsNodes[p.x][p.y][p.z][p.w];
}

// The neighbour of p along an edge of the maze, or false when there is none.
bool Neighbour(const ModelData *md, MazePoint p, unsigned int d, bool aForward, MazePoint *aNext)
{
    const MazeNode &theNode = NodeAt(md, p);
    // The node's own edge flags decide, so a coordinate steps only where the maze has an edge.
    // Without this test a backward step from 0 would wrap the unsigned byte to 255.
    if (!(aForward ? theNode.itsOutbound[d] : theNode.itsInbound[d]))
        return false;
    // p is a copy, so aNext may point at the very variable the caller passed for p, as
    // NoteBallPlace does.
    MazePointCoordinate(p, d) += aForward ? 1 : -1;
    *aNext = p;
    return true;
}

// Depth-first from aFrom, never back along the edge it came by: in a tree the
// one branch that holds aTo is the way.
bool LeadsTo(const ModelData *md, MazePoint aFrom, MazePoint aCameFrom, bool aHasCameFrom,
    MazePoint aTo, unsigned int aDepth)
{
    if (SamePoint(aFrom, aTo))
        return true;
    // aDepth counts the edges walked. A way that visits no node twice has fewer edges than the
    // largest maze has nodes, so only a loop can get past this limit.
    if (aDepth > MAX_MAZE_SIZE * MAX_MAZE_SIZE * MAX_MAZE_SIZE * MAX_MAZE_SIZE)
        return false;  // not a tree: no way is sure
    for (unsigned int d = 0; d < 4; d++)
        for (bool theForward : {true, false}) {
            MazePoint q;
            if (Neighbour(md, aFrom, d, theForward, &q)
                && !(aHasCameFrom && SamePoint(q, aCameFrom))
                && LeadsTo(md, q, aFrom, true, aTo, aDepth + 1))
                return true;
        }
    return false;
}

// Expects the redo steps to be cut off already: the node goes at the path's end and the cursor
// moves onto it.
void Append(GameProgress &p, MazePoint aNode)
{
    if (p.itsPathLength == MAX_PROGRESS_PATH) {
        // A very long game forgets its oldest steps, which undo then no longer reaches.
        const uint32_t theDropped = MAX_PROGRESS_PATH / 4;
        // The two ranges overlap, hence memmove. If the path held 8 nodes, the oldest 2 would go,
        // the other 6 would move to the front, and the new node would land at index 6.
        std::memmove(p.itsPath, p.itsPath + theDropped,
            (MAX_PROGRESS_PATH - theDropped) * sizeof p.itsPath[0]);
        p.itsPathLength -= theDropped;
        p.itsPathCursor -= theDropped;
    }
    p.itsPath[p.itsPathLength++] = aNode;
    p.itsPathCursor = p.itsPathLength - 1;
}

// A ball gliding under the keys counts as held, so undo and redo are refused until it lands. A
// drag that turns the maze does not hold the ball.
bool BallIsHeld(const GestureData *aGestures)
{
    return (aGestures->itsDragInProgress && aGestures->itsDragType == DragSlider)
        || aGestures->itsKeyboardMotion.itsBallIsGliding;
}

void PutBallAt(ModelData *md, MazePoint aNode)
{
    // The whole position is replaced, so no direction or distance from an edge is left over.
    md->itsSlider = {SliderAtNode, aNode, 0, {}, 0.0f};
    md->itsRedrawNeeded = true;
}

}  // namespace

void ResetProgress(ModelData *md)
{
    GameProgress &p = md->itsProgress;
    const bool thePaused = p.itsClockPaused;  // the shell's state outlives a maze
    p = GameProgress {};
    p.itsClockPaused = thePaused;
    // The start node is read from the ball, so the ball must be in place before this is called.
    p.itsStartNode = md->itsSlider.itsNode;
    p.itsPath[0] = p.itsStartNode;
    p.itsPathLength = 1;
}

void NoteBallPlace(ModelData *md)
{
    GameProgress &p = md->itsProgress;
    // A ball on an edge has not finished a move, and an empty path has no current node to compare
    // with.
    if (md->itsMazeSize < 2 || md->itsSlider.itsPlacement != SliderAtNode || p.itsPathLength == 0)
        return;
    const MazePoint theNode = md->itsSlider.itsNode;
    MazePoint theAt = p.itsPath[p.itsPathCursor];
    // Leaving a node and coming back to it without reaching another is no move. Going back to the
    // previous node by hand is one: from A, B the path becomes A, B, A.
    if (SamePoint(theAt, theNode))
        return;
    // A new move drops the steps that redo would have made.
    p.itsPathLength = p.itsPathCursor + 1;
    // The ball passes one edge at a time; should it ever have passed more,
    // each edge on the way counts.
    unsigned int d;
    bool theForward;
    // With path A, B, C and the cursor on B, a ball now on D leaves A, B, D and one more move. The
    // loop ends once theAt reaches the ball's node.
    while (FindNextStepToward(md, theAt, theNode, &d, &theForward)) {
        Neighbour(md, theAt, d, theForward, &theAt);
        Append(p, theAt);
        p.itsMoves++;
    }
}

bool CanUndoMove(const ModelData *md)
{
    return md->itsMazeSize >= 2 && md->itsProgress.itsPathCursor > 0
        && !BallIsHeld(&md->itsGestures);
}

bool CanRedoMove(const ModelData *md)
{
    const GameProgress &p = md->itsProgress;
    // Adding to the cursor, not subtracting from the length, makes this plainly false for an empty
    // path.
    return md->itsMazeSize >= 2 && p.itsPathCursor + 1 < p.itsPathLength
        && !BallIsHeld(&md->itsGestures);
}

bool UndoMove(ModelData *md)
{
    if (!CanUndoMove(md))
        return false;
    GameProgress &p = md->itsProgress;
    p.itsPathCursor--;
    if (p.itsMoves > 0)
        p.itsMoves--;
    // Stays set until ResetProgress: redoing the move does not take the mark back.
    p.itsAssisted = true;
    // The ball leaves the goal only by undoing the move that reached it.
    md->itsMazeIsSolved = false;
    // The cursor has moved first, so the next NoteBallPlace finds the ball on the path's current
    // node and adds nothing.
    PutBallAt(md, p.itsPath[p.itsPathCursor]);
    return true;
}

bool RedoMove(ModelData *md)
{
    if (!CanRedoMove(md))
        return false;
    GameProgress &p = md->itsProgress;
    p.itsPathCursor++;
    p.itsMoves++;
    PutBallAt(md, p.itsPath[p.itsPathCursor]);
    SolveIfBallIsOnGoal(md);
    return true;
}

void RestartMaze(ModelData *md)
{
    if (md->itsMazeSize < 2)
        return;
    // With the drag ended here, later drag and release events of the same press return early and
    // leave the ball alone.
    md->itsGestures.itsDragInProgress = false;
    md->itsGestures.itsDragType = DragNone;
    md->itsGestures.itsKeyboardMotion.itsBallIsGliding = false;
    md->itsGestures.itsKeyboardMotion.itsHasNextBallKey = false;
    md->itsMazeIsSolved = false;
    // Must come before ResetProgress, which wipes itsStartNode and takes it anew from the ball.
    PutBallAt(md, md->itsProgress.itsStartNode);
    ResetProgress(md);
}

bool FindNextStepToward(
    const ModelData *md, MazePoint aFrom, MazePoint aTo, unsigned int *aDirection, bool *aForward)
{
    if (SamePoint(aFrom, aTo))
        return false;
    for (unsigned int d = 0; d < 4; d++)
        for (bool theForward : {true, false}) {
            MazePoint q;
            // aFrom is passed as the node come from, so the search stays in q's own branch. In a
            // tree just one branch can hold aTo, and the order of trying does not matter.
            if (Neighbour(md, aFrom, d, theForward, &q) && LeadsTo(md, q, aFrom, true, aTo, 1)) {
                *aDirection = d;
                *aForward = theForward;
                return true;
            }
        }
    return false;
}

void NoteAssistance(ModelData *md)
{
    md->itsProgress.itsAssisted = true;
}

void UpdateProgressClock(ModelData *md, double aNow)
{
    GameProgress &p = md->itsProgress;
    // Once started the clock stays so, even if undo brings the moves back to 0.
    if (!p.itsClockStarted && p.itsMoves > 0)
        p.itsClockStarted = true;
    const bool theCounts = p.itsClockStarted && !md->itsMazeIsSolved && !p.itsClockPaused;
    if (theCounts && !p.itsClockCounting) {
        p.itsClockCounting = true;
        p.itsClockSince = aNow;
    } else if (!theCounts && p.itsClockCounting) {
        p.itsClockCounting = false;
        // Counting from 10 to 25 banks 15 seconds; resumed at 40 and solved at 52, the total is
        // 27.
        p.itsClockSeconds += aNow - p.itsClockSince;
    }
}

void SetProgressClockPaused(ModelData *md, bool aPaused, double aNow)
{
    md->itsProgress.itsClockPaused = aPaused;
    UpdateProgressClock(md, aNow);
}

double GetProgressClockSeconds(const ModelData *md, double aNow)
{
    const GameProgress &p = md->itsProgress;
    // The running stretch is added but not stored, so asking changes nothing. aNow must come from
    // the clock that gave itsClockSince.
    return p.itsClockSeconds + (p.itsClockCounting ? aNow - p.itsClockSince : 0.0);
}

bool ProgressClockIsRunning(const ModelData *md)
{
    return md->itsProgress.itsClockCounting;
}

bool NoteModelChange(ModelData *md, double aNow)
{
    // Runs first, so that a start or stop of the clock is reported by this call and not the next.
    // Passing seconds alone are no change.
    UpdateProgressClock(md, aNow);
    const GameProgress &p = md->itsProgress;
    const ProgressSeen theNow {md->itsMazeSize, p.itsMoves, p.itsPathLength, p.itsPathCursor,
        p.itsAssisted, md->itsMazeIsSolved, p.itsClockCounting,
        md->itsGestures.itsKeyboardMotion.itsBallIsGliding};
    ProgressSeen &theSeen = md->itsProgressSeen;
    const bool theChanged = theNow.itsMazeSize != theSeen.itsMazeSize
        || theNow.itsMoves != theSeen.itsMoves || theNow.itsPathLength != theSeen.itsPathLength
        || theNow.itsPathCursor != theSeen.itsPathCursor
        || theNow.itsAssisted != theSeen.itsAssisted || theNow.itsSolved != theSeen.itsSolved
        || theNow.itsClockRunning != theSeen.itsClockRunning
        || theNow.itsBallIsGliding != theSeen.itsBallIsGliding;
    theSeen = theNow;
    return theChanged;
}

void SolveIfBallIsOnGoal(ModelData *md)
{
    const MazePoint &p = md->itsSlider.itsNode;
    const MazePoint &theGoal = md->itsGoal;
    // The placement test matters because on an edge itsNode is merely the edge's lower end, which
    // may be the goal while the ball is still on its way.
    if (!md->itsMazeIsSolved && md->itsSlider.itsPlacement == SliderAtNode && p.x == theGoal.x
        && p.y == theGoal.y && p.z == theGoal.z && p.w == theGoal.w) {
        md->itsMazeIsSolved = true;
        PlaySound(u"MazeSolved.mid");
        PlayRumble(kSolvedRumbleMilliseconds);
    }
}
