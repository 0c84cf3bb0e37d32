// SPDX-License-Identifier: GPL-3.0-or-later
// What the picture is drawn from: the maze, the ball and the goal, their
// sizes and colours, the orientation, the timed animations and the lit
// highlights. ModelData (KesmorModelData.h) holds it as its first part; the
// drawing (KesmorRender.h and below) reads nothing else of the model, so
// the compiler sees to it that a value drawn is a value here.
//
// DrawnScene is the still picture: the window keeps its picture while these
// bytes stay the same (KesmorWindowFrame.h). They are compared as bytes, so
// the types below have no padding (checked here: -Wpadded is an error) and
// their spare bytes stay 0; the clear in SetUpModelData zeroes them all.
#pragma once

#include "TarvexTypes.h"

#include <cstdint>

#define MAX_MAZE_SIZE 4

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"

typedef struct {
    uint8_t x, y, z, w;  // each in 0..n−1
} MazePoint;

// Coordinate d (0 = x, 1 = y, 2 = z, 3 = w) of a node.
inline uint8_t &MazePointCoordinate(MazePoint &p, unsigned int d)
{
    switch (d) {
        case 0:
            return p.x;
        case 1:
            return p.y;
        case 2:
            return p.z;
        default:
            return p.w;
    }
}

// The walk over the nodes of an n⁴ maze that the drawing and the generation
// share: level by level (w outermost), within a level x, then y, then z. The
// drawing's order depends on it.
template <typename Visit> void ForEachNodeOfLevel(unsigned int n, unsigned int w, Visit aVisit)
{
    for (unsigned int x = 0; x < n; x++)
        for (unsigned int y = 0; y < n; y++)
            for (unsigned int z = 0; z < n; z++)
                aVisit(MazePoint {(uint8_t)x, (uint8_t)y, (uint8_t)z, (uint8_t)w});
}

template <typename Visit> void ForEachNode(unsigned int n, Visit aVisit)
{
    for (unsigned int w = 0; w < n; w++)
        ForEachNodeOfLevel(n, w, aVisit);
}

typedef struct {
    bool itsOutbound[4];  // [d]: edge to the neighbour whose coordinate d is one greater
    bool itsInbound[4];  // [d]: edge to the neighbour whose coordinate d is one less
} MazeNode;

typedef enum : int32_t { SliderAtNode = 0, SliderOnEdge = 1 } SliderPlacement;

typedef struct {
    SliderPlacement itsPlacement;
    MazePoint itsNode;  // the node, or the lower end of the edge
    uint8_t itsDirection;  // the edge's direction; 0 at a node
    uint8_t itsSpare[3];  // always 0: the record has no padding
    float itsDistance;  // 0 at itsNode, 1 at the far end; 0 at a node
} SliderPosition;

// The colours of the w-levels: the hues (red to violet), or a map whose
// colours stay apart under the common colour-vision deficiencies and whose
// lightness rises with w.
typedef enum : int32_t { LevelPaletteHues = 0, LevelPaletteColourBlind = 1 } LevelPalette;

typedef enum : int32_t {
    SimulationNone = 0,
    SimulationPulseSlider = 1,
    SimulationFlashGoal = 2
} SimulationType;

// The highlights as the frame shows them, written by their step
// (KesmorHighlights.h) from its clock.
typedef struct {
    MazePoint itsHintNode;  // the hinted track's lower end
    uint8_t itsHintDirection;
    bool itsHintIsLit;  // the hinted track shows its flash colour now
    bool itsBallAndGoalAreLit;  // the ball and the goal show theirs
    uint8_t itsSpare;  // always 0
} DrawnHighlights;

struct DrawnScene {
    MazeNode itsNodes[MAX_MAZE_SIZE][MAX_MAZE_SIZE][MAX_MAZE_SIZE][MAX_MAZE_SIZE];  // [x][y][z][w]
    Isometry itsOrientation;
    double itsTrackRadius;  // tubes along the edges
    double itsNodeRadius;  // spheres at the nodes
    double itsSliderRadius;  // the ball, for drawing and hit testing
    double itsGoalSize;  // scale of the goal's mesh
    double its4DShear;  // its4DShearFactor × itsTrackRadius
    uint32_t itsMazeSize;  // n = 2, 3 or 4; 0 until the first maze
    SliderPosition itsSlider;
    MazePoint itsGoal;
    LevelPalette itsLevelPalette;  // the player's setting; the hue texture follows it
    SimulationType itsSimulation;
    DrawnHighlights itsDrawnHighlights;
    bool itsMazeIsSolved;
    uint8_t itsSpare[7];  // always 0
};

#pragma GCC diagnostic pop

// The still picture and the clock that colours the ball's pulse and the
// goal's flash frame by frame: while only the pulse changes, the window draws
// just the ball again over its kept picture.
struct DrawnState : DrawnScene {
    double itsSimulationElapsedTime;  // seconds since a simulation began or ended
};
