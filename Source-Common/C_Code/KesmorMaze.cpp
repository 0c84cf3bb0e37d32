// SPDX-License-Identifier: GPL-3.0-or-later
// The model record's set-up and maze generation.
//
// Every order and tie-break below is part of the game's behaviour: the same
// sequence of random() values always gives the same maze, ball and goal.
#include "KesmorMaze.h"

#include "KesmorAnimations.h"
#include "KesmorFrameMatrices.h"
#include "KesmorProgress.h"
#include "TarvexAllocation.h"
#include "TarvexFailures.h"
#include "TarvexRandom.h"

#include <cstring>

namespace {

// Only the first maze of a run pulses its ball, in whichever window.
bool gFirstMazeMade = false;

// Stands as the parent of a search's start node. Coordinates stay below n, so no real neighbour
// compares equal to it.
const MazePoint kNoNode = {255, 255, 255, 255};

inline MazeNode &NodeAt(ModelData *md, const MazePoint &p)
{
    return md->itsNodes[p.x][p.y][p.z][p.w];
}

inline bool SamePoint(const MazePoint &a, const MazePoint &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A node waiting in FindFurthestPoint's search and the node it was reached from. In a tree, not
// stepping back to the parent is enough to visit each node once, so no visited marks are needed.
typedef struct {
    MazePoint itsNode;
    MazePoint itsParent;
} QueueEntry;

}  // namespace

unsigned int SizeOfModelData(void)
{
    return sizeof(ModelData);
}

void SetUpModelData(ModelData *md)
{
    // Every byte of the still picture's record, spares too: it is compared as bytes.
    std::memset(static_cast<DrawnScene *>(md), 0, sizeof(DrawnScene));
    RandomInit();
    md->itsMazeSize = 0;
    // No maze yet, but nothing that reads the record finds a value left over
    // from the allocation.
    std::memset(md->itsNodes, 0, sizeof md->itsNodes);
    md->itsSlider = SliderPosition {};
    md->itsGoal = MazePoint {};
    md->itsMazeIsSolved = false;

    md->itsTrackRadius = 1.0;
    md->itsNodeRadius = 1.0;
    md->itsSliderRadius = 1.0;
    md->itsGoalSize = 1.0;
    md->its4DShear = 1.0;
    md->its4DShearFactor = kDefaultShearFactor;
    md->itsRedrawNeeded = false;
    md->itsLevelPalette = LevelPaletteHues;

    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    RandomGaussianVector(&md->itsAngularVelocity, 0.0625);  // a slow random spin from the start
    md->itsSpinIsTheStartingOne = true;
    md->itsStartingSpinLongestStep = 0.0;

    md->itsInertia = true;
    md->itsGestures.itsDragInProgress = false;
    md->itsGestures.itsDragType = DragNone;
    md->itsGestures.itsPrevDragPoint = {0.0, 0.0, 0.0, 1.0};
    md->itsGestures.itsPrevDragTime = 0.0;
    md->itsGestures.itsDragVelocity = {0.0, 0.0, 0.0};

    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0.0;
    md->itsMazeIsSolved = false;  // read at every unlock, before the first maze too

    md->itsGestures.itsKeyboardMotion = KeyboardMotion {};
    md->itsProgress = GameProgress {};
    md->itsProgressSeen = ProgressSeen {};
    md->itsHighlights = Highlights {};
    md->itsDrawnHighlights = DrawnHighlights {};
}

void ShutDownModelData(ModelData *md)
{
    (void)md;  // the view releases the OpenGL objects
}

void ResetMaze(ModelData *md, unsigned int aMazeSize)
{
    const unsigned int n = aMazeSize;

    if (n > MAX_MAZE_SIZE)
        AssertionFailure(__FILE__, __LINE__, "ResetMaze", "Maze size exceeds maximum");
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, "ResetMaze", "Maze size must be at least 2");

    md->itsMazeSize = n;

    md->itsTrackRadius = 0.046875;
    md->itsNodeRadius = 0.046875;
    md->itsSliderRadius = 0.1171875;
    md->itsGoalSize = 0.09375;
    md->its4DShear = md->its4DShearFactor * md->itsTrackRadius;

    ForEachNode(n, [md](MazePoint p) { NodeAt(md, p) = MazeNode {}; });

    PotentialEdge *theEdges = nullptr;
    unsigned int theEdgeCount = 0;
    InitPotentialEdgeList(n, &theEdges, &theEdgeCount);

    if (theEdges != nullptr) {
        RandomizePotentialEdgeList(theEdges, theEdgeCount);

        // Each node starts in its own part. Relabelling by a scan of all nodes
        // is cheap enough at 256 nodes and keeps the construction simple.
        int32_t theLabels[MAX_MAZE_SIZE][MAX_MAZE_SIZE][MAX_MAZE_SIZE][MAX_MAZE_SIZE];
        auto LabelOf = [&theLabels](const MazePoint &p) -> int32_t & {
            return theLabels[p.x][p.y][p.z][p.w];
        };
        ForEachNode(n, [&](MazePoint p) {
            LabelOf(p) = (int32_t)(p.x * n * n * n + p.y * n * n + p.z * n + p.w);
        });

        for (unsigned int i = 0; i < theEdgeCount; i++) {
            MazePoint p = theEdges[i].itsNode;
            unsigned int d = theEdges[i].itsDirection;
            MazePoint q = p;
            MazePointCoordinate(q, d)++;

            const int32_t t = LabelOf(p), u = LabelOf(q);
            if (t == u)
                continue;
            // Relabelling is the same in any order of the nodes.
            ForEachNode(n, [&](MazePoint r) {
                if (LabelOf(r) == u)
                    LabelOf(r) = t;
            });

            NodeAt(md, p).itsOutbound[d] = true;
            NodeAt(md, q).itsInbound[d] = true;
        }

        TarvexFree(theEdges);
    }

    MazePoint a, b;
    FindFurthestPoint(md, MazePoint {0, 0, 0, 0}, &a);
    FindFurthestPoint(md, a, &b);
    md->itsSlider = {SliderAtNode, a, 0, {}, 0.0f};
    md->itsGoal = b;
    // A glide of the old ball has nowhere to go in the new maze.
    md->itsGestures.itsKeyboardMotion.itsBallIsGliding = false;
    md->itsGestures.itsKeyboardMotion.itsHasNextBallKey = false;

    if (!gFirstMazeMade) {
        SimulationEnd(md);
        SimulationBegin(md, SimulationPulseSlider);
        gFirstMazeMade = true;
    }

    md->itsMazeIsSolved = false;
    md->itsRedrawNeeded = true;
    md->itsHighlights = Highlights {};
    md->itsDrawnHighlights = DrawnHighlights {};
    ResetProgress(md);
}

// The caller owns the list and releases it with TarvexFree. If memory runs out, the list is null
// and the count 0.
void InitPotentialEdgeList(
    unsigned int aMazeSize, PotentialEdge **anEdgeList, unsigned int *anEdgeCount)
{
    const unsigned int n = aMazeSize;
    // Along each of the 4 axes there are n³ rows of n − 1 edges: 768 in all for n = 4.
    const unsigned int theExpectedCount = 4 * n * n * n * (n - 1);

    *anEdgeCount = 0;
    *anEdgeList = (PotentialEdge *)TarvexAllocate(theExpectedCount * sizeof(PotentialEdge));
    if (*anEdgeList == nullptr)
        return;

    unsigned int theCount = 0;
    for (unsigned int x = 0; x < n; x++)
        for (unsigned int y = 0; y < n; y++)
            for (unsigned int z = 0; z < n; z++)
                for (unsigned int w = 0; w < n; w++) {
                    MazePoint theNode = {(uint8_t)x, (uint8_t)y, (uint8_t)z, (uint8_t)w};
                    for (unsigned int d = 0; d < 4; d++) {
                        // Each edge is listed once, from its lower end, so the last node of a row
                        // adds none.
                        if (MazePointCoordinate(theNode, d) == n - 1)
                            continue;
                        // Counting goes on past the allocation without writing, so the check
                        // afterwards can see a mismatch.
                        if (theCount < theExpectedCount)
                            (*anEdgeList)[theCount] = {theNode, (uint8_t)d};
                        theCount++;
                    }
                }

    if (theCount != theExpectedCount)
        AssertionFailure(
            __FILE__, __LINE__, "InitPotentialEdgeList", "wrong number of potential edges");
    *anEdgeCount = theCount;
}

// Fisher–Yates shuffle: each step settles position i with an element from 0 to i, so an element
// may stay where it is. An empty list is refused because anEdgeCount − 1 would wrap to the largest
// unsigned value and the loop would run far outside the list.
void RandomizePotentialEdgeList(PotentialEdge *anEdgeList, unsigned int anEdgeCount)
{
    if (anEdgeCount == 0)
        AssertionFailure(
            __FILE__, __LINE__, "RandomizePotentialEdgeList", "Empty potential edge list");

    for (uint32_t i = anEdgeCount - 1; i >= 1; i--) {
        uint32_t j = RandomUnsignedInteger() % (i + 1);
        PotentialEdge theSwap = anEdgeList[i];
        anEdgeList[i] = anEdgeList[j];
        anEdgeList[j] = theSwap;
    }
}

// Breadth-first search from aStart: nodes join the queue in order of distance, so the last one
// taken is a furthest node. Among equals the last queued wins, which makes the order of directions
// and sides part of the result.
void FindFurthestPoint(ModelData *md, MazePoint aStart, MazePoint *aFurthestPoint)
{
    const unsigned int n = md->itsMazeSize;
    const unsigned int theNodeCount = n * n * n * n;

    QueueEntry *theQueue = (QueueEntry *)TarvexAllocate(theNodeCount * sizeof(QueueEntry));
    if (theQueue == nullptr) {
        ErrorMessage(u"Couldn't get memory to properly position slider and goal in maze.",
            u"FindFurthestPoint() Error");
        // Any two distinct nodes keep the game playable.
        *aFurthestPoint =
            (n >= 2 && aStart.x == 0) ? MazePoint {1, 0, 0, 0} : MazePoint {0, 0, 0, 0};
        return;
    }

    theQueue[0] = {aStart, kNoNode};
    // theTail is the index of the last entry, not one past it, hence the <= in the loop.
    unsigned int theHead = 0, theTail = 0;

    while (theHead <= theTail) {
        MazePoint v = theQueue[theHead].itsNode;
        MazePoint theParent = theQueue[theHead].itsParent;
        const MazeNode &theNode = NodeAt(md, v);

        for (unsigned int d = 0; d < 4; d++) {
            for (int theSide = 0; theSide < 2; theSide++) {
                bool theEdgeExists = theSide == 0 ? theNode.itsInbound[d] : theNode.itsOutbound[d];
                if (!theEdgeExists)
                    continue;
                MazePoint theNeighbour = v;
                // Adding 0xFF to a byte subtracts 1: 2 becomes 1. From 0 it wraps to 255, which
                // the range check below catches.
                MazePointCoordinate(theNeighbour, d) += theSide == 0 ? (uint8_t)0xFF : (uint8_t)1;

                if (MazePointCoordinate(theNeighbour, d) >= n)
                    AssertionFailure(__FILE__, __LINE__, "FindFurthestPoint",
                        "Internal error:  invalid maze coodinate");
                if (SamePoint(theNeighbour, theParent))
                    continue;
                // A tree never fills the queue; a cycle would overrun it.
                if (theTail + 1 >= theNodeCount)
                    AssertionFailure(__FILE__, __LINE__, "FindFurthestPoint",
                        "Wrong number of elements processed on queue");
                theQueue[++theTail] = {theNeighbour, v};
            }
        }
        theHead++;
    }

    // theHead now equals the number of nodes reached; fewer than n⁴ means part of the maze is cut
    // off.
    if (theHead != theNodeCount)
        AssertionFailure(
            __FILE__, __LINE__, "FindFurthestPoint", "Wrong number of elements processed on queue");

    *aFurthestPoint = theQueue[theHead - 1].itsNode;
    TarvexFree(theQueue);
}
