// SPDX-License-Identifier: GPL-3.0-or-later
// The ball: octahedron, three subdivisions, projection onto the unit sphere,
// and its buffers, vertex array and draw call.
#include "KesmorBall.h"

#include "TarvexAllocation.h"
#include "TarvexFailures.h"

#include <cmath>
#include <cstring>

namespace {

constexpr unsigned int kBallLevels = 4;
constexpr unsigned int kDrawnLevel = 3;
constexpr unsigned int kLightLevel = 2;
constexpr unsigned int kLightNodeLevel = 1;
// Marks an edge without a midpoint in SubdivideTriangulation's table. The finest level's highest
// vertex index is 257, so no real index can equal it.
constexpr uint16_t kNoMidpoint = 0xFFFF;

// Written each time the ball is made, read by DrawBallMesh.
uint32_t gLevelTriangleCounts[kBallLevels];
uint32_t gLevelFirstTriangles[kBallLevels];

// The vertex and face counts must be set before the call, since they give the sizes. False means
// that at least one array is missing; the callers then report the failure.
bool AllocateLevel(Triangulation *aLevel)
{
    aLevel->itsVertices =
        (float(*)[4])TarvexAllocate(aLevel->itsNumVertices * sizeof aLevel->itsVertices[0]);
    aLevel->itsFaces =
        (uint16_t(*)[3])TarvexAllocate(aLevel->itsNumFaces * sizeof aLevel->itsFaces[0]);
    return aLevel->itsVertices != nullptr && aLevel->itsFaces != nullptr;
}

// Moves every vertex off the octahedron's faces onto the unit sphere; every
// point of those faces has x² + y² + z² ≥ 1/3, so all of them move.
void ProjectOntoSphere(Triangulation *aLevel)
{
    for (uint32_t i = 0; i < aLevel->itsNumVertices; i++) {
        float *v = aLevel->itsVertices[i];
        const double s = (double)(v[0] * v[0]) + (double)(v[1] * v[1]) + (double)(v[2] * v[2]);
        // The threshold lies just under the 1/3 that a face's centre has, the smallest value on
        // the octahedron, and keeps the division below away from zero.
        if (s > 0.3) {
            const double theFactor = 1.0 / std::sqrt(s);
            for (int j = 0; j < 3; j++)
                v[j] = (float)(v[j] * theFactor);
        }
    }
}

}  // namespace

// Level 0 of the ball. Its corners already lie on the unit sphere, and each face lists them
// counter-clockwise seen from outside, an order that every subdivision hands on.
void InitOctahedron(Triangulation *aTriangulation)
{
    static const float theVertices[6][4] = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
    static const uint16_t theFaces[8][3] = {
        {4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}, {5, 1, 0}, {5, 2, 1}, {5, 3, 2}, {5, 0, 3}};

    aTriangulation->itsNumVertices = 6;
    aTriangulation->itsNumEdges = 12;
    aTriangulation->itsNumFaces = 8;
    if (!AllocateLevel(aTriangulation))
        AssertionFailure(__FILE__, __LINE__, "InitOctahedron",
            "Failed to allocate memory for initial octahedron.");
    std::memcpy(aTriangulation->itsVertices, theVertices, sizeof theVertices);
    std::memcpy(aTriangulation->itsFaces, theFaces, sizeof theFaces);
}

// Splits each triangle into four at the midpoints of its edges. Every edge gives one new vertex
// and two half edges, and every face adds three inner edges. From the octahedron's 6 vertices, 12
// edges and 8 faces come 18, 48 and 32, then 66, 192 and 128, then 258, 768 and 512. The old level
// must still be flat, and the new one is left flat too.
void SubdivideTriangulation(const Triangulation *anOldLevel, Triangulation *aNewLevel)
{
    const uint32_t V = anOldLevel->itsNumVertices;
    const uint32_t E = anOldLevel->itsNumEdges;
    const uint32_t F = anOldLevel->itsNumFaces;

    aNewLevel->itsNumVertices = V + E;
    aNewLevel->itsNumEdges = 2 * E + 3 * F;
    aNewLevel->itsNumFaces = 4 * F;
    if (!AllocateLevel(aNewLevel))
        AssertionFailure(__FILE__, __LINE__, "SubdivideTriangulation",
            "Failed to allocate memory for new subdivision.");
    // The old vertices keep their indices and the midpoints follow from V on. This makes each
    // level a prefix of the next, which lets the indices of all levels share one vertex array.
    std::memcpy(aNewLevel->itsVertices, anOldLevel->itsVertices, V * sizeof(float[4]));

    // table[a·V + b]: the midpoint vertex of the edge from a to b, once made.
    uint16_t *theTable = (uint16_t *)TarvexAllocate((size_t)V * V * sizeof(uint16_t));
    if (theTable == nullptr)
        AssertionFailure(__FILE__, __LINE__, "SubdivideTriangulation",
            "Failed to allocate temporary table for new subdivision.");
    for (size_t i = 0; i < (size_t)V * V; i++)
        theTable[i] = kNoMidpoint;

    uint32_t theNextVertex = V;
    for (uint32_t k = 0; k < F; k++) {
        for (int j = 0; j < 3; j++) {
            const uint16_t a = anOldLevel->itsFaces[k][j];
            const uint16_t b = anOldLevel->itsFaces[k][(j + 1) % 3];
            // Two faces share each edge and walk it in opposite directions. The midpoint is
            // entered under both a·V + b and b·V + a, so the second face finds it here and makes
            // no duplicate.
            if (theTable[a * V + b] != kNoMidpoint)
                continue;
            // Stops before a write past the new vertex array, which has room for exactly E
            // midpoints; more would mean that the edge count and the faces disagree.
            if (theNextVertex >= V + E) {
                TarvexFree(theTable);
                AssertionFailure(__FILE__, __LINE__, "SubdivideTriangulation",
                    "Internal error #1 in SubdivideTriangulation.");
            }
            // The midpoint on the flat face, not yet on the sphere.
            for (int c = 0; c < 4; c++)
                aNewLevel->itsVertices[theNextVertex][c] =
                    (anOldLevel->itsVertices[a][c] + anOldLevel->itsVertices[b][c]) * 0.5f;
            theTable[a * V + b] = (uint16_t)theNextVertex;
            theTable[b * V + a] = (uint16_t)theNextVertex;
            theNextVertex++;
        }
    }
    // Fewer midpoints than edges would leave vertices at the end of the array unset.
    if (theNextVertex != V + E) {
        TarvexFree(theTable);
        AssertionFailure(__FILE__, __LINE__, "SubdivideTriangulation",
            "Internal error #2 in SubdivideTriangulation.");
    }

    for (uint32_t k = 0; k < F; k++) {
        const uint16_t p = anOldLevel->itsFaces[k][0];
        const uint16_t q = anOldLevel->itsFaces[k][1];
        const uint16_t r = anOldLevel->itsFaces[k][2];
        const uint16_t mqr = theTable[q * V + r];
        const uint16_t mrp = theTable[r * V + p];
        const uint16_t mpq = theTable[p * V + q];
        // The middle triangle comes first, then the one at each old corner. All four keep the
        // winding of p, q, r, so they still face outwards.
        const uint16_t theNewFaces[4][3] = {
            {mqr, mrp, mpq}, {p, mpq, mrp}, {q, mqr, mpq}, {r, mrp, mqr}};
        std::memcpy(aNewLevel->itsFaces[4 * k], theNewFaces, sizeof theNewFaces);
    }
    TarvexFree(theTable);
}

void FreeTriangulation(Triangulation *aTriangulation)
{
    TarvexFree(aTriangulation->itsVertices);
    TarvexFree(aTriangulation->itsFaces);
    aTriangulation->itsVertices = nullptr;
    aTriangulation->itsFaces = nullptr;
}

// Makes all levels, joins their faces into one index array and keeps only the finest vertices. The
// caller owns both arrays afterwards and releases them with FreeBallMesh.
void BuildBallMesh(BallMesh *aMesh)
{
    Triangulation theLevels[kBallLevels] = {};
    InitOctahedron(&theLevels[0]);
    for (unsigned int i = 1; i < kBallLevels; i++)
        SubdivideTriangulation(&theLevels[i - 1], &theLevels[i]);
    // Projection waits until all levels exist, because the midpoints are taken on the flat faces.
    // A vertex shared by several levels has the same flat position in each, so the finest level's
    // projected vertices fit the coarser faces too.
    for (unsigned int i = 0; i < kBallLevels; i++)
        ProjectOntoSphere(&theLevels[i]);

    uint32_t theTriangleCount = 0;
    for (unsigned int i = 0; i < kBallLevels; i++) {
        gLevelTriangleCounts[i] = theLevels[i].itsNumFaces;
        // Running sum of the earlier counts: 8, 32, 128 and 512 triangles start at 0, 8, 40 and
        // 168. The total of 680 triangles gives 2040 indices.
        gLevelFirstTriangles[i] =
            i == 0 ? 0 : gLevelFirstTriangles[i - 1] + gLevelTriangleCounts[i - 1];
        theTriangleCount += theLevels[i].itsNumFaces;
    }

    aMesh->itsNumIndices = 3 * theTriangleCount;
    aMesh->itsIndices = (uint16_t *)TarvexAllocate(aMesh->itsNumIndices * sizeof(uint16_t));
    if (aMesh->itsIndices == nullptr)
        AssertionFailure(__FILE__, __LINE__, "MakeBallVBO",
            "Couldn't get memory to assemble combined face information in MakeBallVBO().");
    for (unsigned int i = 0; i < kBallLevels; i++)
        std::memcpy(aMesh->itsIndices + 3 * gLevelFirstTriangles[i], theLevels[i].itsFaces,
            theLevels[i].itsNumFaces * sizeof theLevels[i].itsFaces[0]);

    // The finest level's vertex array becomes the mesh's.
    aMesh->itsNumVertices = theLevels[kDrawnLevel].itsNumVertices;
    aMesh->itsVertices = theLevels[kDrawnLevel].itsVertices;
    // The mesh owns this array now; without the null, the loop below would free it as well.
    theLevels[kDrawnLevel].itsVertices = nullptr;
    for (unsigned int i = 0; i < kBallLevels; i++)
        FreeTriangulation(&theLevels[i]);
}

void FreeBallMesh(BallMesh *aMesh)
{
    TarvexFree(aMesh->itsVertices);
    TarvexFree(aMesh->itsIndices);
    *aMesh = BallMesh {};
}

// A level out of range gives 0, and so does each level until BuildBallMesh has filled the tables.
uint32_t GetBallLevelTriangleCount(unsigned int aLevel)
{
    return aLevel < kBallLevels ? gLevelTriangleCounts[aLevel] : 0;
}

uint32_t GetBallLevelFirstTriangle(unsigned int aLevel)
{
    return aLevel < kBallLevels ? gLevelFirstTriangles[aLevel] : 0;
}

// Needs a current GL context. glBufferData copies the arrays into the buffers, so the mesh can be
// freed at the end.
void MakeBallVBO(GLuint aVertexBuffer, GLuint anIndexBuffer)
{
    BallMesh theMesh = {};
    BuildBallMesh(&theMesh);

    glBindBuffer(GL_ARRAY_BUFFER, aVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(theMesh.itsNumVertices * sizeof(float[4])),
        theMesh.itsVertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Unbind any vertex array first, so that none records the index buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, anIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(theMesh.itsNumIndices * sizeof(uint16_t)),
        theMesh.itsIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    FreeBallMesh(&theMesh);
}

void MakeBallVAO(GLuint aVertexArray, GLuint aVertexBuffer, GLuint anIndexBuffer)
{
    glBindVertexArray(aVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, aVertexBuffer);
    // On the unit sphere the position doubles as the normal.
    glEnableVertexAttribArray(0);
    // Both attributes read the same 16-byte vertex: attribute 0 takes all four floats, attribute 1
    // the first three. glVertexAttribPointer records the buffer bound at this moment, so the array
    // buffer can be unbound afterwards.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, (const void *)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 16, (const void *)0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The vertex array records this binding, and drawing takes its indices from it. Unbinding the
    // index buffer before the vertex array would erase the record.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, anIndexBuffer);
    glBindVertexArray(0);
}

void BindBallVAO(GLuint aVertexArray)
{
    glBindVertexArray(aVertexArray);
}

namespace {

// Expects the ball's vertex array to be bound and the level tables to be filled. The offset is in
// bytes: level 2 starts at triangle 40, so it draws 384 indices from byte 240; level 3 draws 1536
// from byte 1008.
void DrawBallLevel(unsigned int aLevel)
{
    glDrawElements(GL_TRIANGLES, (GLsizei)(3 * gLevelTriangleCounts[aLevel]), GL_UNSIGNED_SHORT,
        (const void *)(uintptr_t)(3 * sizeof(uint16_t) * gLevelFirstTriangles[aLevel]));
}

}  // namespace

void DrawBallMesh(void)
{
    DrawBallLevel(kDrawnLevel);
}

void DrawLightBallMesh(void)
{
    DrawBallLevel(kLightLevel);
}

void DrawLightNodeMesh(void)
{
    DrawBallLevel(kLightNodeLevel);
}
