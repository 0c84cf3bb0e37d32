// SPDX-License-Identifier: GPL-3.0-or-later
// Tube, square and goal frame: vertex data, buffers, vertex arrays, draws.
#include "KesmorMeshes.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Builds the tube, square and goal-frame meshes as triangle strips, uploads them to vertex
// buffers, and records in vertex arrays how attributes 0 to 2 read those buffers. The tube is
// computed from sines and cosines; the two flat meshes are constant tables. A draw takes its
// vertices from whichever vertex array is bound at that moment, so the matching bind must come
// first, and the count it passes must fit that array's buffer.
const float kSquareVertices[kSquareVertexCount][kFlatFloatsPerVertex] = {
    {0, -1, -1, -1, 0, 0},
    {0, 1, -1, -1, 0, 0},
    {0, -1, 1, -1, 0, 0},
    {0, 1, 1, -1, 0, 0},
};

// Alternating inner and outer corners once around, closing on the first pair.
const float kGoalVertices[kGoalVertexCount][kFlatFloatsPerVertex] = {
    {0, -0.75f, -0.75f, -1, 0, 0},
    {0, -1, -1, -1, 0, 0},
    {0, 0.75f, -0.75f, -1, 0, 0},
    {0, 1, -1, -1, 0, 0},
    {0, 0.75f, 0.75f, -1, 0, 0},
    {0, 1, 1, -1, 0, 0},
    {0, -0.75f, 0.75f, -1, 0, 0},
    {0, -1, 1, -1, 0, 0},
    {0, -0.75f, -0.75f, -1, 0, 0},
    {0, -1, -1, -1, 0, 0},
};

// glBufferData copies the bytes before it returns, so callers may pass a local array. Earlier
// contents of the buffer are replaced.
void FillArrayBuffer(GLuint aBuffer, GLsizeiptr aByteCount, const void *aData)
{
    glBindBuffer(GL_ARRAY_BUFFER, aBuffer);
    glBufferData(GL_ARRAY_BUFFER, aByteCount, aData, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Both calls write into the currently bound vertex array, and the pointer call also captures the
// buffer bound to GL_ARRAY_BUFFER, so both must be bound beforehand. The offset is in bytes, cast
// to a pointer because the GL signature demands one.
void EnableFloatAttribute(GLuint anIndex, GLint aSize, GLsizei aStride, uintptr_t anOffset)
{
    glEnableVertexAttribArray(anIndex);
    glVertexAttribPointer(anIndex, aSize, GL_FLOAT, GL_FALSE, aStride, (const void *)anOffset);
}

// Position and normal, three floats each: the square and the goal frame.
void MakeFlatVAO(GLuint aVertexArray, GLuint aVertexBuffer)
{
    const GLsizei theStride = kFlatFloatsPerVertex * sizeof(float);
    glBindVertexArray(aVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, aVertexBuffer);
    EnableFloatAttribute(0, 3, theStride, 0);
    EnableFloatAttribute(1, 3, theStride, 3 * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The index-buffer binding belongs to the vertex array, so it is cleared while the array is
    // still bound; after the unbind this call would no longer reach it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// Even vertices on the rim at x = −0.5, odd ones on the rim at +0.5, so a
// strip zig-zags around; the last two repeat the first two and close it.
void FillTubeVertices(int aCount, float (*aVertices)[kTubeFloatsPerVertex])
{
    // The two closing vertices add no step: 130 vertices make 128 steps of 2.8125°, 34 make 32 of
    // 11.25°. Each rim uses every other step, so the rims are offset by half a segment.
    const double theSteps = (double)(aCount - 2);
    for (int i = 0; i < aCount; i++) {
        const double t = (double)i * 2.0 * std::numbers::pi / theSteps;
        const bool theOdd = (i & 1) != 0;
        float *v = aVertices[i];
        v[0] = theOdd ? 0.5f : -0.5f;
        v[1] = (float)std::cos(t);
        v[2] = (float)std::sin(t);
        v[3] = 1.0f;
        // The side is parallel to the x axis, so the normal has no x part, and at radius 1 its y
        // and z equal the position's.
        v[4] = 0.0f;
        v[5] = (float)std::cos(t);
        v[6] = (float)std::sin(t);
        v[7] = theOdd ? 1.0f : 0.0f;
    }
}

}  // namespace

void GetTubeVertices(float aVertices[kTubeVertexCount][kTubeFloatsPerVertex])
{
    FillTubeVertices(kTubeVertexCount, aVertices);
}

void GetLightTubeVertices(float aVertices[kLightTubeVertexCount][kTubeFloatsPerVertex])
{
    FillTubeVertices(kLightTubeVertexCount, aVertices);
}

// Points at the first row of a constant table that lives as long as the program; the caller must
// not free it.
const float (*GetSquareVertices(void))[kFlatFloatsPerVertex]
{
    return kSquareVertices;
}

const float (*GetGoalVertices(void))[kFlatFloatsPerVertex]
{
    return kGoalVertices;
}

void MakeTubeVBO(GLuint aVertexBuffer, GLuint)
{
    float theVertices[kTubeVertexCount][kTubeFloatsPerVertex];
    GetTubeVertices(theVertices);
    // sizeof sees the whole local array here, 130 × 8 floats or 4160 bytes; on an array parameter
    // it would give only a pointer's size.
    FillArrayBuffer(aVertexBuffer, sizeof theVertices, theVertices);
}

void MakeLightTubeVBO(GLuint aVertexBuffer)
{
    float theVertices[kLightTubeVertexCount][kTubeFloatsPerVertex];
    GetLightTubeVertices(theVertices);
    FillArrayBuffer(aVertexBuffer, sizeof theVertices, theVertices);
}

void MakeSquareVBO(GLuint aVertexBuffer, GLuint)
{
    FillArrayBuffer(aVertexBuffer, sizeof kSquareVertices, kSquareVertices);
}

void MakeGoalVBO(GLuint aVertexBuffer, GLuint)
{
    FillArrayBuffer(aVertexBuffer, sizeof kGoalVertices, kGoalVertices);
}

void MakeTubeVAO(GLuint aVertexArray, GLuint aVertexBuffer, bool aWithWeights)
{
    const GLsizei theStride = kTubeFloatsPerVertex * sizeof(float);
    glBindVertexArray(aVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, aVertexBuffer);
    EnableFloatAttribute(0, 4, theStride, 0);
    EnableFloatAttribute(1, 3, theStride, 4 * sizeof(float));
    // Switched off explicitly, so an array set up earlier with weights does not keep feeding them.
    if (aWithWeights)
        EnableFloatAttribute(2, 1, theStride, 7 * sizeof(float));
    else
        glDisableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void MakeSquareVAO(GLuint aVertexArray, GLuint aVertexBuffer)
{
    MakeFlatVAO(aVertexArray, aVertexBuffer);
}

void MakeGoalVAO(GLuint aVertexArray, GLuint aVertexBuffer)
{
    MakeFlatVAO(aVertexArray, aVertexBuffer);
}

// Serves the full and the light tube alike; the caller must pair the array with the draw of the
// same vertex count.
void BindTubeVAO(GLuint aVertexArray)
{
    glBindVertexArray(aVertexArray);
}

void BindSquareVAO(GLuint aVertexArray)
{
    glBindVertexArray(aVertexArray);
}

void BindGoalVAO(GLuint aVertexArray)
{
    glBindVertexArray(aVertexArray);
}

// 130 strip vertices give 128 triangles. With the light tube's array bound, this would read past
// its 34 vertices.
void DrawTubeMesh(void)
{
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kTubeVertexCount);
}

void DrawLightTubeMesh(void)
{
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kLightTubeVertexCount);
}

void DrawSquareMesh(void)
{
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kSquareVertexCount);
}

// Ten vertices give eight triangles, two for each side of the frame, leaving the hole open.
void DrawGoalMesh(void)
{
    glDrawArrays(GL_TRIANGLE_STRIP, 0, kGoalVertexCount);
}
