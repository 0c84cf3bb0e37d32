// SPDX-License-Identifier: GPL-3.0-or-later
// The whole state of one game window: one plain record, ModelData.
//
// The spaces its points and sizes live in (grid, maze, view, screen), the
// numbering of directions and the turn of itsOrientation are fixed in
// KesmorFrameMatrices.h; all sizes in the record are in grid units.
//
// The record is handed out only behind its TarvexModel's lock.
#pragma once

#include "TarvexTypes.h"

#define MAX_MAZE_SIZE 4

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

typedef struct {
    bool itsOutbound[4];  // [d]: edge to the neighbour whose coordinate d is one greater
    bool itsInbound[4];  // [d]: edge to the neighbour whose coordinate d is one less
} MazeNode;

typedef enum : int32_t { SliderAtNode = 0, SliderOnEdge = 1 } SliderPlacement;

typedef struct {
    SliderPlacement itsPlacement;
    MazePoint itsNode;  // the node, or the lower end of the edge
    uint8_t itsDirection;  // the edge's direction; 0 at a node
    float itsDistance;  // 0 at itsNode, 1 at the far end; 0 at a node
} SliderPosition;

typedef struct {
    bool itsMultisamplingAvailable;  // multisampled off-screen images allowed
    bool itsAnisotropicFilteringAvailable;  // GL_EXT_texture_filter_anisotropic listed
} GraphicsCapabilities;

// Names of every OpenGL object the game draws with; 0 means none.
typedef struct {
    bool itsCapabilitiesReady;
    bool itsProgramsReady;
    bool itsTextureReady;
    bool itsBuffersReady;
    bool itsVertexArraysReady;
    GraphicsCapabilities itsCapabilities;
    uint32_t itsHueBlendProgram;
    uint32_t itsColorProgram;
    uint32_t itsHueTexture;  // 256 × 1 RGBA
    uint32_t itsVertexBuffers[4];  // ball, tube, square, goal frame
    uint32_t itsIndexBuffers[4];  // [0] the ball's indices; [1]..[3] stay empty
    uint32_t itsVertexArrays[5];  // ball, tube, tube with weights, square, goal frame
} GraphicsDataGL;

typedef enum : int32_t { DragNone = 0, DragRotate = 1, DragSlider = 2 } DragType;

typedef enum : int32_t {
    SimulationNone = 0,
    SimulationPulseSlider = 1,
    SimulationFlashGoal = 2
} SimulationType;

typedef struct ModelData {
    GraphicsDataGL itsGraphics;

    uint32_t itsMazeSize;  // n = 2, 3 or 4; 0 until the first maze
    MazeNode itsNodes[MAX_MAZE_SIZE][MAX_MAZE_SIZE][MAX_MAZE_SIZE][MAX_MAZE_SIZE];  // [x][y][z][w]
    SliderPosition itsSlider;
    MazePoint itsGoal;

    double itsTrackRadius;  // tubes along the edges
    double itsNodeRadius;  // spheres at the nodes
    double itsSliderRadius;  // the ball, for drawing and hit testing
    double itsGoalSize;  // scale of the goal's mesh
    double its4DShear;  // its4DShearFactor × itsTrackRadius
    double its4DShearFactor;  // the player's setting, kMinShearFactor to kMaxShearFactor
    bool itsRedrawNeeded;  // asks the animation loop for one more frame

    Matrix4 itsObjectPlacement;  // renderer's scratch: the object being drawn
    Matrix4 itsViewPlacement;  // grid 0..n−1 to maze −1..1
    Matrix4 itsOrientationMatrix;  // matrix of itsOrientation
    Matrix4 itsProjection;

    Isometry itsOrientation;
    Vector3 itsAngularVelocity;  // spin; the orientation advances by it each frame
    bool itsInertia;  // a rotating drag leaves its velocity behind

    bool itsDragInProgress;
    DragType itsDragType;
    Vector4 itsPrevDragPoint;  // the mouse's last point in view space
    double itsPrevDragTime;  // seconds
    Vector3 itsDragVelocity;  // measured during a rotating drag

    SimulationType itsSimulation;
    double itsSimulationElapsedTime;  // seconds since a simulation began or ended

    bool itsMazeIsSolved;
} ModelData;

// The three functions through which TarvexModel knows the record.
unsigned int SizeOfModelData(void);
void SetUpModelData(ModelData *md);
void ShutDownModelData(ModelData *md);
