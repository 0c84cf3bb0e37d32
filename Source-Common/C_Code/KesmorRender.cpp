// SPDX-License-Identifier: GPL-3.0-or-later
// RenderFrame and the white box.
#include "KesmorRender.h"

#include "KesmorFrameMatrices.h"
#include "KesmorFrameUniforms.h"
#include "KesmorHighlights.h"
#include "KesmorMeshes.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"

namespace {

// Points are row vectors here, multiplied from the left. The turn takes the wall at +x to +y, then
// to +z, and a third turn brings it back to +x.
const Matrix4 BoxWallTurn = {
    {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};  // (x, y, z) to (z, x, y)
const Matrix4 BoxHalfTurn = {
    {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // diag(−1, −1, 1, 1)

}  // namespace

void DrawBox(GraphicsDataGL *g)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    const UniformLocationsGL *theLinked = nullptr;
    const GLuint theProgram = GetFrameProgram(g, FrameProgramFlat, &theLinked);
    const UniformLocationsGL L = UseProgram(theProgram, *theLinked);
    SetUniform3f(L.itsScaleFactors, kBoxHalfWidth, kBoxHalfWidth, kBoxHalfWidth);
    SetUniform3f(L.itsColor, 1.0, 1.0, 1.0);
    BindSquareVAO(g->itsVertexArrays.itsSquare);
    Matrix4 theViewOrientation;
    GetViewOrientation(g, theViewOrientation);

    // Walls x, y, z = +kBoxHalfWidth, then the half turn gives the walls at
    // −kBoxHalfWidth, all facing inward, so culling leaves the open box the
    // viewer looks into.
    SetIdentity(g->itsObjectPlacement);
    // Row 3 holds the translation.
    g->itsObjectPlacement[3][0] = kBoxHalfWidth;
    for (int theHalf = 0; theHalf < 2; theHalf++) {
        for (int theWall = 0; theWall < 3; theWall++) {
            SetPlacementUniforms(g, L, theViewOrientation);
            LightEvaluators theEvaluators;
            GetLightEvaluators(g, &theEvaluators);
            SetLightUniforms(L, &theEvaluators);
            DrawSquareMesh();
            // The turn is applied after the placement so far, so it swings the wall about the
            // box's centre.
            MultiplyMatrices(g->itsObjectPlacement, BoxWallTurn, g->itsObjectPlacement);
        }
        // After three turns the wall is back at +x, and the half turn takes it to −x; the next
        // turns give −y and −z. The wall at −z faces away from the viewer and is the one culled.
        MultiplyMatrices(g->itsObjectPlacement, BoxHalfTurn, g->itsObjectPlacement);
    }
}

ErrorText RenderFrame(
    const DrawnState *d, GraphicsDataGL *g, unsigned int aWidth, unsigned int aHeight)
{
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return nullptr;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    // DrawBox relies on culling: without it the wall nearest the viewer would cover the maze.
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Blending is off at this point; these factors suit colours already multiplied by their alpha,
    // for a draw that turns it on.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SetUpFrameMatrices(d, g, aWidth, aHeight);
    // Without a maze the frame stays as cleared.
    if (d->itsMazeSize >= 2) {
        DrawTracks(d, g);
        DrawSlider(d, g);
        DrawGoal(d, g);
        SetIdentity(g->itsViewPlacement);
        DrawBox(g);
        if (HintTrackIsLitInFrame(d, g)) {
            // The hint lies in the maze's space, so the maze's placement is put back for it, then
            // the identity again, leaving g the same with or without a hint.
            MakeMazeViewPlacement(d->itsMazeSize, g->itsViewPlacement);
            DrawHint(d, g);
            SetIdentity(g->itsViewPlacement);
        }
    }
    return GetOpenGLErrorText();
}
