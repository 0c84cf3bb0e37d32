// Drawing one frame of the game into whatever framebuffer is bound.
//
// A point travels mesh → (× uniScaleFactors) → grid (itsObjectPlacement) →
// frame (itsViewPlacement: grid 0..n−1 onto −1..1) → view-aligned
// (itsOrientationMatrix: x right, y up, z away from the eye at z = −6) → clip
// (itsProjection). Row vectors, so each chain reads left to right.
#pragma once

#include "KesmorModelData.h"

#include <epoxy/gl.h>

// Clears to transparent black and draws tracks, nodes, ball, goal and box.
// An incomplete framebuffer is skipped silently; GL errors come back as text.
ErrorText RenderFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight);

// The per-draw matrices and light evaluators of aProgram, from the four
// matrices of md.
void SetTransformUniforms(ModelData *md, GLuint aProgram);

// The parts of a frame, in the order RenderFrame draws them. The first three
// need itsViewPlacement set for the maze, DrawBox needs it to be the identity.
void DrawTracks(ModelData *md);
void DrawSlider(ModelData *md);
void DrawGoal(ModelData *md);
void DrawBox(ModelData *md);

// Light directions in view-aligned coordinates, fixed relative to the viewer.
extern const Vector4 kDiffuseLightDirection;  // toward the light: up, left, toward the viewer
extern const Vector4 kSpecularDirection;  // about halfway between the light and the eye

// Twelve placements of the goal frame: each cube face twice, facing out and in.
extern const Matrix4 GoalFacePlacements[12];
extern const Matrix4 BoxWallTurn;  // (x, y, z) to (z, x, y)
extern const Matrix4 BoxHalfTurn;  // diag(−1, −1, 1, 1)
// Turns the tube's x axis onto the diagonal (1, 1, 1); translation row left 0.
extern const Matrix4 WTrackFrame;

// Small helpers the drawing files share; the location is looked up each time.
void SetUniform1f(GLuint aProgram, const char *aName, double aValue);
void SetUniform3f(GLuint aProgram, const char *aName, double x, double y, double z);
