// SPDX-License-Identifier: GPL-3.0-or-later
// The three flat-data meshes beside the ball: the tube for the tracks, the
// square for the box walls and the square frame of the goal. Each has a
// maker that fills its vertex buffer, a vertex-array set-up, a bind and a draw.
//
// Mesh coordinates: the tube is an open cylinder of radius 1 around the x
// axis from x = −0.5 (weight 0) to x = +0.5 (weight 1); the square (2 × 2)
// and the goal frame (outer half-width 1, hole half-width 0.75) lie in the
// plane x = 0 facing −x. Triangles are counter-clockwise seen from the side
// their normals point to.
#pragma once

#include <epoxy/gl.h>

constexpr int kTubeVertexCount = 130;
constexpr int kLightTubeVertexCount = 26;  // 12 segments instead of 64, for a moving picture
constexpr int kTubeFloatsPerVertex = 8;  // x, y, z, w, nx, ny, nz, weight
constexpr int kSquareVertexCount = 4;
constexpr int kGoalVertexCount = 10;
constexpr int kFlatFloatsPerVertex = 6;  // x, y, z, nx, ny, nz

// The vertex data as uploaded, for the makers and for tests.
void GetTubeVertices(float aVertices[kTubeVertexCount][kTubeFloatsPerVertex]);
void GetLightTubeVertices(float aVertices[kLightTubeVertexCount][kTubeFloatsPerVertex]);
const float (*GetSquareVertices(void))[kFlatFloatsPerVertex];
const float (*GetGoalVertices(void))[kFlatFloatsPerVertex];

// The makers take the matching index buffer as well and leave it untouched.
void MakeTubeVBO(GLuint aVertexBuffer, GLuint anUnusedIndexBuffer);
void MakeSquareVBO(GLuint aVertexBuffer, GLuint anUnusedIndexBuffer);
void MakeGoalVBO(GLuint aVertexBuffer, GLuint anUnusedIndexBuffer);
void MakeLightTubeVBO(GLuint aVertexBuffer);

// aWithWeights: also feed attribute 2, for the HueBlend program.
void MakeTubeVAO(GLuint aVertexArray, GLuint aVertexBuffer, bool aWithWeights);
void MakeSquareVAO(GLuint aVertexArray, GLuint aVertexBuffer);
void MakeGoalVAO(GLuint aVertexArray, GLuint aVertexBuffer);

void BindTubeVAO(GLuint aVertexArray);
void BindSquareVAO(GLuint aVertexArray);
void BindGoalVAO(GLuint aVertexArray);
void DrawTubeMesh(void);
void DrawLightTubeMesh(void);
void DrawSquareMesh(void);
void DrawGoalMesh(void);
