// SPDX-License-Identifier: GPL-3.0-or-later
// The whole state of one game window: one plain record, ModelData.
//
// The spaces its points and sizes live in (grid, maze, view, screen), the
// numbering of directions and the turn of itsOrientation are fixed in
// KesmorFrameMatrices.h; all sizes in the record are in grid units.
//
// The record is handed out only behind its TarvexModel's lock.
#pragma once

#include "KesmorWindowBuffers.h"
#include "TarvexImage.h"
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
    float itsDistance;  // 0 at itsNode, 1 at the far end; 0 at a node
} SliderPosition;

typedef struct {
    bool itsMultisamplingAvailable;  // multisampled off-screen images allowed
    bool itsAnisotropicFilteringAvailable;  // GL_EXT_texture_filter_anisotropic listed
} GraphicsCapabilities;

// Where a program's uniforms are, as its linker placed them: looked up once,
// right after the link, because a lookup by name costs the driver more than
// setting the value. −1 for a uniform the program lacks.
typedef struct {
    int32_t itsModelViewMatrix;
    int32_t itsModelViewProjectionMatrix;
    int32_t itsDiffuseEvaluator;
    int32_t itsSpecularEvaluator;
    int32_t itsScaleFactors;
    int32_t itsColor;  // the colour program's
    int32_t itsHueA, itsHueB;  // the hue-blend program's: hues at the tube's two ends
} UniformLocationsGL;

// One buffer for each mesh.
typedef struct {
    uint32_t itsBall, itsTube, itsSquare, itsGoal;
} MeshBuffersGL;

// The vertex arrays: one per mesh, and the tube's twice.
typedef struct {
    uint32_t itsBall;
    uint32_t itsTube;
    uint32_t itsTubeWithWeights;  // also feeds the weights, for the hue-blend program
    uint32_t itsSquare;
    uint32_t itsGoal;
} VertexArraysGL;

// Names of every OpenGL object the game draws with; 0 means none.
typedef struct {
    bool itsCapabilitiesReady;
    bool itsProgramsReady;
    bool itsTextureReady;
    bool itsBuffersReady;
    bool itsVertexArraysReady;
    GraphicsCapabilities itsCapabilities;
    uint32_t itsHueBlendProgram;
    UniformLocationsGL itsHueBlendUniforms;  // valid while itsHueBlendProgram is linked
    uint32_t itsColorProgram;
    UniformLocationsGL itsColorUniforms;  // valid while itsColorProgram is linked
    uint32_t itsHueTexture;  // 256 × 1 RGBA
    MeshBuffersGL itsVertexBuffers;
    MeshBuffersGL itsIndexBuffers;  // only the ball's holds indices; the others stay empty
    VertexArraysGL itsVertexArrays;
    WindowBuffersGL itsWindowBuffers;  // the window's own frame: its buffers and detail
} GraphicsDataGL;

typedef enum : int32_t { DragNone = 0, DragRotate = 1, DragSlider = 2 } DragType;

// The colours of the w-levels: the hues (red to violet), or a map whose
// colours stay apart under the common colour-vision deficiencies and whose
// lightness rises with w.
typedef enum : int32_t { LevelPaletteHues = 0, LevelPaletteColourBlind = 1 } LevelPalette;

typedef enum : int32_t {
    SimulationNone = 0,
    SimulationPulseSlider = 1,
    SimulationFlashGoal = 2
} SimulationType;

// A ball key: one edge in a screen direction, or one step up or down in w.
typedef enum : int32_t {
    BallKeyLeft = 0,
    BallKeyRight = 1,
    BallKeyUp = 2,
    BallKeyDown = 3,
    BallKeyUpInW = 4,
    BallKeyDownInW = 5
} BallKey;

// What the keys have set going, played out frame by frame.
typedef struct {
    bool itsBallIsGliding;  // the ball glides along its edge to itsGlideEnd
    float itsGlideEnd;  // 0 (the edge's itsNode) or 1 (its far end)
    bool itsHasNextBallKey;  // a ball key pressed during the glide, taken at its end
    BallKey itsNextBallKey;
    bool itsViewIsTurning;  // itsOrientation eases from itsTurnStart to itsTurnEnd
    Isometry itsTurnStart, itsTurnEnd;
    double itsTurnElapsedTime;  // seconds
} KeyboardMotion;

// What the hand and the keys have under way: a drag, and the glide and turn
// the keys set going. Under the model lock with the rest: the mouse, the keys
// and the frame's step share it.
typedef struct {
    bool itsDragInProgress;
    DragType itsDragType;
    Vector4 itsPrevDragPoint;  // the mouse's last point in view space
    double itsPrevDragTime;  // seconds
    Vector3 itsDragVelocity;  // measured during a rotating drag
    KeyboardMotion itsKeyboardMotion;
} GestureData;

// The moves and the clock of the maze being played (KesmorProgress.h).
#define MAX_PROGRESS_PATH 4096
typedef struct {
    uint32_t itsMoves;  // edges the ball has passed, less those undone
    MazePoint itsStartNode;  // where the ball began, for a restart
    MazePoint itsPath[MAX_PROGRESS_PATH];  // the nodes it went through, oldest first
    uint32_t itsPathLength;
    uint32_t itsPathCursor;  // the ball's node in itsPath; those after it are redo steps
    bool itsAssisted;  // a hint or an undo was used
    bool itsClockStarted;  // at the first move
    bool itsClockCounting;  // a stretch of play is open since itsClockSince
    bool itsClockPaused;  // the shell's: inactive, minimised or a panel up
    double itsClockSeconds;  // counted before the open stretch
    double itsClockSince;
} GameProgress;

// What the control panel showed of the game when NoteModelChange last looked.
typedef struct {
    uint32_t itsMazeSize;
    uint32_t itsMoves;
    uint32_t itsPathLength;
    uint32_t itsPathCursor;
    bool itsAssisted;
    bool itsSolved;
    bool itsClockRunning;
    bool itsBallIsGliding;  // undo can act then: the glide lands first
} ProgressSeen;

// The hint's flash and the ball's and goal's blink (KesmorHighlights.h).
typedef struct {
    bool itsHintIsShown;
    MazePoint itsHintNode;  // the hinted track's lower end
    uint8_t itsHintDirection;
    double itsHintElapsedTime;  // seconds since the hint began
    bool itsBlinkIsShown;
    double itsBlinkElapsedTime;
} Highlights;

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
    LevelPalette itsLevelPalette;  // the player's setting; the hue texture follows it

    Matrix4 itsObjectPlacement;  // renderer's scratch: the object being drawn
    Matrix4 itsViewPlacement;  // grid 0..n−1 to maze −1..1
    Matrix4 itsOrientationMatrix;  // matrix of itsOrientation
    Matrix4 itsProjection;
    ImageStrip itsCaptureStrip;  // the strip a large capture draws now; all 0 otherwise

    Isometry itsOrientation;
    Vector3 itsAngularVelocity;  // spin; the orientation advances by it each frame
    bool itsInertia;  // a rotating drag leaves its velocity behind
    // The spin is still the slow random one the model started with: no hand
    // or key has touched the maze since, so it may be drawn at a lower rate.
    bool itsSpinIsTheStartingOne;

    SimulationType itsSimulation;
    double itsSimulationElapsedTime;  // seconds since a simulation began or ended

    bool itsMazeIsSolved;

    GestureData itsGestures;
    GameProgress itsProgress;
    ProgressSeen itsProgressSeen;  // the shell's: the panel's last state
    Highlights itsHighlights;
} ModelData;

// The three functions through which TarvexModel knows the record.
unsigned int SizeOfModelData(void);
void SetUpModelData(ModelData *md);
void ShutDownModelData(ModelData *md);
