// SPDX-License-Identifier: GPL-3.0-or-later
// The ball mesh: a unit sphere made by subdividing an octahedron three
// times, drawn with an index buffer. It serves for the spheres at the nodes
// and for the slider.
//
// Vertices are four floats (x, y, z, 1); on the unit sphere the position is
// also the normal. The index buffer holds all four levels one after the
// other (8, 32, 128 and 512 triangles); each level's vertices are a prefix
// of the next, so the level-3 vertices serve every level.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

// One level of the subdivision, alive only while the ball is made.
typedef struct {
    uint32_t itsNumVertices;
    float (*itsVertices)[4];  // x, y, z, w
    uint32_t itsNumEdges;
    uint32_t itsNumFaces;
    uint16_t (*itsFaces)[3];  // vertex indices, counter-clockwise seen from outside
} Triangulation;

void InitOctahedron(Triangulation *aTriangulation);
void SubdivideTriangulation(const Triangulation *anOldLevel, Triangulation *aNewLevel);
void FreeTriangulation(Triangulation *aTriangulation);

// The finished ball without GL: level-3 vertices and the combined indices,
// allocated here and released with FreeBallMesh. Also fills the level tables.
typedef struct {
    uint32_t itsNumVertices;  // 258
    float (*itsVertices)[4];
    uint32_t itsNumIndices;  // 2040
    uint16_t *itsIndices;
} BallMesh;

void BuildBallMesh(BallMesh *aMesh);
void FreeBallMesh(BallMesh *aMesh);

// Triangle count and first triangle of each level in the combined indices.
uint32_t GetBallLevelTriangleCount(unsigned int aLevel);
uint32_t GetBallLevelFirstTriangle(unsigned int aLevel);

void MakeBallVBO(GLuint aVertexBuffer, GLuint anIndexBuffer);
void MakeBallVAO(GLuint aVertexArray, GLuint aVertexBuffer, GLuint anIndexBuffer);
void BindBallVAO(GLuint aVertexArray);
void DrawBallMesh(void);
// One level coarser (128 triangles), for a moving picture.
void DrawLightBallMesh(void);
// Two levels coarser (32 triangles), for the nodes of a moving picture: as
// wide as the tracks, they show hardly more than the tubes' rounded ends.
void DrawLightNodeMesh(void);
