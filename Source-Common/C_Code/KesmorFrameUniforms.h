// SPDX-License-Identifier: GPL-3.0-or-later
// The uniforms each draw of a frame sets: the program in use and where its
// uniforms are, the placement matrices and the light evaluators.
//
// A point travels mesh → (× uniScaleFactors) → grid (itsObjectPlacement) →
// maze (itsViewPlacement) → view (itsOrientationMatrix) → clip
// (itsProjection), through the spaces of KesmorFrameMatrices.h. Row vectors,
// so each chain reads left to right.
#pragma once

#include "KesmorGraphicsData.h"

#include <epoxy/gl.h>

// The locations of the uniforms the drawing sets, asked of GL by name; for a
// name that is no program GL answers −1 and records GL_INVALID_VALUE.
void LookUpUniformLocations(uint32_t aProgram, UniformLocationsGL *aLocations);
// Every location −1, with no GL call.
void ClearUniformLocations(UniformLocationsGL *aLocations);

// The programs the parts of a frame are drawn with.
typedef enum : int {
    FrameProgramColor = 0,  // one colour, curved: tracks, nodes, the ball, the hint
    FrameProgramHueBlend,  // the w tracks
    FrameProgramFlat,  // one colour, flat: the box's walls, the goal's frame
    kFrameProgramCount
} FrameProgram;

// The program for aKind in the frame being drawn, and where its uniforms
// are: the moving picture's own where it has one, else the full picture's
// (whose colour program draws the flat surfaces as well).
GLuint GetFrameProgram(
    const GraphicsDataGL *g, FrameProgram aKind, const UniformLocationsGL **aUniforms);

// Makes aProgram current and gives its uniforms' locations: aLinked, those
// looked up when it was linked. Before the programs are made (aProgram 0) GL
// is asked by name instead, which records the bad name for the frame to report.
UniformLocationsGL UseProgram(GLuint aProgram, const UniformLocationsGL &aLinked);

void SetUniform1f(GLint aLocation, double aValue);
void SetUniform3f(GLint aLocation, double x, double y, double z);
void SetColorUniform(GLint aLocation, const double aColor[3]);

// The per-draw matrices and light evaluators, from the four matrices of g.
void SetTransformUniforms(const GraphicsDataGL *g, const UniformLocationsGL &aUniforms);

// SetTransformUniforms in its parts, for draws that share some of them; the
// values are the same as SetTransformUniforms gives, bit for bit.
// aViewOrientation is itsViewPlacement × itsOrientationMatrix.
void GetViewOrientation(const GraphicsDataGL *g, Matrix4 aViewOrientation);
void SetPlacementUniforms(
    const GraphicsDataGL *g, const UniformLocationsGL &aUniforms, const Matrix4 aViewOrientation);
// The light evaluators depend only on the first three rows of
// itsObjectPlacement, so placements that differ in translation share them.
struct LightEvaluators {
    Vector4 itsDiffuse, itsSpecular;
};
void GetLightEvaluators(const GraphicsDataGL *g, LightEvaluators *anEvaluators);
void SetLightUniforms(const UniformLocationsGL &aUniforms, const LightEvaluators *anEvaluators);

// Light directions in view-aligned coordinates, fixed relative to the viewer.
extern const Vector4 kDiffuseLightDirection;  // toward the light: up, left, toward the viewer
extern const Vector4 kSpecularDirection;  // about halfway between the light and the eye
