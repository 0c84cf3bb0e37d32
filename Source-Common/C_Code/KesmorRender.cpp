// SPDX-License-Identifier: GPL-3.0-or-later
// RenderFrame and the white box.
#include "KesmorRender.h"

#include "KesmorFrameMatrices.h"
#include "KesmorFrameUniforms.h"
#include "KesmorHighlights.h"
#include "KesmorMeshes.h"
#include "KesmorWindowFrame.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"

namespace {

const Matrix4 BoxWallTurn = {
    {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};  // (x, y, z) to (z, x, y)
const Matrix4 BoxHalfTurn = {
    {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // diag(−1, −1, 1, 1)

}  // namespace

void DrawBox(ModelData *md)
{
    const GraphicsDataGL *g = &md->itsGraphics;
    glBindTexture(GL_TEXTURE_2D, 0);
    const UniformLocationsGL *theLinked = nullptr;
    const GLuint theProgram = GetFrameProgram(g, FrameProgramFlat, &theLinked);
    const UniformLocationsGL L = UseProgram(theProgram, *theLinked);
    SetUniform3f(L.itsScaleFactors, kBoxHalfWidth, kBoxHalfWidth, kBoxHalfWidth);
    SetUniform3f(L.itsColor, 1.0, 1.0, 1.0);
    BindSquareVAO(g->itsVertexArrays.itsSquare);
    Matrix4 theViewOrientation;
    GetViewOrientation(md, theViewOrientation);

    // Walls x, y, z = +kBoxHalfWidth, then the half turn gives the walls at
    // −kBoxHalfWidth, all facing inward, so culling leaves the open box the
    // viewer looks into.
    SetIdentity(md->itsObjectPlacement);
    md->itsObjectPlacement[3][0] = kBoxHalfWidth;
    for (int theHalf = 0; theHalf < 2; theHalf++) {
        for (int theWall = 0; theWall < 3; theWall++) {
            SetPlacementUniforms(md, L, theViewOrientation);
            LightEvaluators theEvaluators;
            GetLightEvaluators(md, &theEvaluators);
            SetLightUniforms(L, &theEvaluators);
            DrawSquareMesh();
            MultiplyMatrices(md->itsObjectPlacement, BoxWallTurn, md->itsObjectPlacement);
        }
        MultiplyMatrices(md->itsObjectPlacement, BoxHalfTurn, md->itsObjectPlacement);
    }
}

ErrorText RenderFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight)
{
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return nullptr;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SetUpFrameMatrices(md, aWidth, aHeight);
    if (md->itsMazeSize >= 2) {
        DrawTracks(md);
        DrawSlider(md);
        DrawGoal(md);
        SetIdentity(md->itsViewPlacement);
        DrawBox(md);
        if (HintTrackIsLitInFrame(md)) {
            MakeMazeViewPlacement(md->itsMazeSize, md->itsViewPlacement);
            DrawHint(md);
            SetIdentity(md->itsViewPlacement);
        }
    }
    return GetOpenGLErrorText();
}
