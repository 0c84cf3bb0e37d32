// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one frame of the game into whatever framebuffer is bound.
//
// A point travels mesh → (× uniScaleFactors) → grid (itsObjectPlacement) →
// maze (itsViewPlacement) → view (itsOrientationMatrix) → clip
// (itsProjection), through the spaces of KesmorFrameMatrices.h. Row vectors,
// so each chain reads left to right.
#pragma once

#include "KesmorModelData.h"

#include <epoxy/gl.h>

// Clears to transparent black and draws tracks, nodes, ball, goal and box.
// An incomplete framebuffer is skipped silently; GL errors come back as text.
ErrorText RenderFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight);

// The per-draw matrices and light evaluators of aProgram, from the four
// matrices of md.
void SetTransformUniforms(ModelData *md, GLuint aProgram);

// SetTransformUniforms in its parts, for draws that share some of them; the
// values are the same as SetTransformUniforms gives, bit for bit.
// aViewOrientation is itsViewPlacement × itsOrientationMatrix.
void GetViewOrientation(const ModelData *md, Matrix4 aViewOrientation);
void SetPlacementUniforms(const ModelData *md, GLuint aProgram, const Matrix4 aViewOrientation);
// The light evaluators depend only on the first three rows of
// itsObjectPlacement, so placements that differ in translation share them.
struct LightEvaluators {
    Vector4 itsDiffuse, itsSpecular;
};
void GetLightEvaluators(const ModelData *md, LightEvaluators *anEvaluators);
void SetLightUniforms(GLuint aProgram, const LightEvaluators *anEvaluators);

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

// The uniforms the drawing files set. During RenderFrame each program's
// locations are looked up once, at first use: a lookup by name costs the
// driver more than setting the value. Outside a frame, each use looks up.
enum FrameUniform {
    UniformModelViewMatrix,
    UniformModelViewProjectionMatrix,
    UniformDiffuseEvaluator,
    UniformSpecularEvaluator,
    UniformScaleFactors,
    UniformColor,
    UniformHueA,
    UniformHueB,
    kFrameUniformCount
};
GLint GetFrameUniformLocation(GLuint aProgram, FrameUniform aUniform);
void SetUniform1f(GLuint aProgram, FrameUniform aUniform, double aValue);
void SetUniform3f(GLuint aProgram, FrameUniform aUniform, double x, double y, double z);
