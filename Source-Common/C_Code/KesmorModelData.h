// SPDX-License-Identifier: GPL-3.0-or-later
// The whole state of one game window: one plain record, ModelData. It
// begins with what the picture is drawn from (KesmorDrawnState.h); the
// gestures have a record of their own inside it. The GL objects are not here
// but beside the view's context (KesmorGraphicsData.h).
//
// The spaces its points and sizes live in (grid, maze, view, screen), the
// numbering of directions and the turn of itsOrientation are fixed in
// KesmorFrameMatrices.h; all sizes in the record are in grid units.
//
// The record is handed out only behind its TarvexModel's lock.
#pragma once

#include "KesmorDrawnState.h"
#include "TarvexTypes.h"

typedef enum : int32_t { DragNone = 0, DragRotate = 1, DragSlider = 2 } DragType;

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

// The clocks of the hint's flash and the ball's and goal's blink
// (KesmorHighlights.h); the track they light is in itsDrawnHighlights.
typedef struct {
    bool itsHintIsShown;
    double itsHintElapsedTime;  // seconds since the hint began
    bool itsBlinkIsShown;
    double itsBlinkElapsedTime;
} Highlights;

// The drawn state comes first, as a part of its own (KesmorDrawnState.h).
typedef struct ModelData : DrawnState {
    double its4DShearFactor;  // the player's setting, kMinShearFactor to kMaxShearFactor
    bool itsRedrawNeeded;  // asks the animation loop for one more frame

    Vector3 itsAngularVelocity;  // spin; the orientation advances by it each frame
    bool itsInertia;  // a rotating drag leaves its velocity behind
    // The spin is still the slow random one the model started with: no hand
    // or key has touched the maze since, so it may be drawn at a lower rate.
    bool itsSpinIsTheStartingOne;
    // While that spin is paced, the longest step in seconds the next frame
    // may take of it (KesmorSimulation.h); 0 while every refresh is drawn.
    double itsStartingSpinLongestStep;

    GestureData itsGestures;
    GameProgress itsProgress;
    ProgressSeen itsProgressSeen;  // the shell's: the panel's last state
    Highlights itsHighlights;
} ModelData;

// The three functions through which TarvexModel knows the record.
unsigned int SizeOfModelData(void);
void SetUpModelData(ModelData *md);
void ShutDownModelData(ModelData *md);
