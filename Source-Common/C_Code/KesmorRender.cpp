// SPDX-License-Identifier: GPL-3.0-or-later
// RenderFrame, the transform uniforms, the white box and the constant tables.
#include "KesmorRender.h"

#include "KesmorBall.h"
#include "KesmorFrameMatrices.h"
#include "KesmorMeshes.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"

const Vector4 kDiffuseLightDirection = {-0.27, 0.27, -0.92, 0.0};
const Vector4 kSpecularDirection = {-0.14, 0.14, -0.98, 0.0};

const Matrix4 GoalFacePlacements[12] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 1}},
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}},
    {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 1}},
    {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}},
    {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 1}},
    {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}},
    {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 1}},
    {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 1}},
    {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -1, 1}},
    {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 1}},
    {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 1}},
    {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 1}},
};

const Matrix4 BoxWallTurn = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
const Matrix4 BoxHalfTurn = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

const Matrix4 WTrackFrame = {
    {kUnitDiagonal, kUnitDiagonal, kUnitDiagonal, 0},
    {-0.7071067811865476, 0.7071067811865476, 0, 0},
    {-0.408248290463863, -0.408248290463863, 0.816496580927726, 0},
    {0, 0, 0, 1},
};

namespace {

const char *const kFrameUniformNames[kFrameUniformCount] = {"uniModelViewMatrix",
    "uniModelViewProjectionMatrix", "uniDiffuseEvaluator", "uniSpecularEvaluator",
    "uniScaleFactors", "uniColor", "uniHueA", "uniHueB"};

// The locations looked up during the frame being drawn on this thread (each
// view draws on a thread of its own). A program keeps its locations until it
// is linked again, which never happens during a frame.
struct FrameLocations {
    static constexpr int kPrograms = 2;  // the colour and hue-blend programs
    bool itsInFrame = false;
    GLuint itsPrograms[kPrograms] = {};
    GLint itsLocations[kPrograms][kFrameUniformCount] = {};
    bool itsKnown[kPrograms][kFrameUniformCount] = {};
};
thread_local FrameLocations tFrameLocations;

// Starts a frame's table of locations, and ends it however the frame ends.
class FrameLocationScope {
public:
    FrameLocationScope()
    {
        tFrameLocations = FrameLocations {};
        tFrameLocations.itsInFrame = true;
    }
    ~FrameLocationScope() { tFrameLocations.itsInFrame = false; }
};

void SetUniformMatrix(GLuint aProgram, FrameUniform aUniform, const Matrix4 aMatrix)
{
    Matrix4f theFloats;
    ConvertMatrixToFloat(theFloats, aMatrix);
    glUniformMatrix4fv(GetFrameUniformLocation(aProgram, aUniform), 1, GL_FALSE, &theFloats[0][0]);
}

}  // namespace

GLint GetFrameUniformLocation(GLuint aProgram, FrameUniform aUniform)
{
    FrameLocations &theTable = tFrameLocations;
    if (theTable.itsInFrame && aProgram != 0) {
        for (int i = 0; i < FrameLocations::kPrograms; i++) {
            if (theTable.itsPrograms[i] == 0)
                theTable.itsPrograms[i] = aProgram;
            if (theTable.itsPrograms[i] != aProgram)
                continue;
            if (!theTable.itsKnown[i][aUniform]) {
                theTable.itsLocations[i][aUniform] =
                    glGetUniformLocation(aProgram, kFrameUniformNames[aUniform]);
                theTable.itsKnown[i][aUniform] = true;
            }
            return theTable.itsLocations[i][aUniform];
        }
    }
    return glGetUniformLocation(aProgram, kFrameUniformNames[aUniform]);
}

void SetUniform1f(GLuint aProgram, FrameUniform aUniform, double aValue)
{
    glUniform1f(GetFrameUniformLocation(aProgram, aUniform), (GLfloat)aValue);
}

void SetUniform3f(GLuint aProgram, FrameUniform aUniform, double x, double y, double z)
{
    glUniform3f(GetFrameUniformLocation(aProgram, aUniform), (GLfloat)x, (GLfloat)y, (GLfloat)z);
}

void GetViewOrientation(const ModelData *md, Matrix4 aViewOrientation)
{
    MultiplyMatrices(md->itsViewPlacement, md->itsOrientationMatrix, aViewOrientation);
}

void SetPlacementUniforms(const ModelData *md, GLuint aProgram, const Matrix4 aViewOrientation)
{
    Matrix4 theModelView, theModelViewProjection;
    MultiplyMatrices(md->itsObjectPlacement, aViewOrientation, theModelView);
    SetUniformMatrix(aProgram, UniformModelViewMatrix, theModelView);
    MultiplyMatrices(theModelView, md->itsProjection, theModelViewProjection);
    SetUniformMatrix(aProgram, UniformModelViewProjectionMatrix, theModelViewProjection);
}

void GetLightEvaluators(const ModelData *md, LightEvaluators *anEvaluators)
{
    // The view placement only scales, so lighting leaves it out; the rest is
    // orthogonal, and its product with a column vector carries a view-aligned
    // direction back into mesh coordinates. Each evaluator component reads
    // only the first three rows of the product, and those only the first
    // three rows of the placement.
    Matrix4 theMeshToView;
    MultiplyMatrices(md->itsObjectPlacement, md->itsOrientationMatrix, theMeshToView);
    MatrixTimesColumnVector(theMeshToView, &kDiffuseLightDirection, &anEvaluators->itsDiffuse);
    MatrixTimesColumnVector(theMeshToView, &kSpecularDirection, &anEvaluators->itsSpecular);
}

void SetLightUniforms(GLuint aProgram, const LightEvaluators *anEvaluators)
{
    const Vector4 &d = anEvaluators->itsDiffuse, &s = anEvaluators->itsSpecular;
    SetUniform3f(aProgram, UniformDiffuseEvaluator, d.x, d.y, d.z);
    SetUniform3f(aProgram, UniformSpecularEvaluator, s.x, s.y, s.z);
}

void SetTransformUniforms(ModelData *md, GLuint aProgram)
{
    Matrix4 theViewOrientation;
    GetViewOrientation(md, theViewOrientation);
    SetPlacementUniforms(md, aProgram, theViewOrientation);
    LightEvaluators theEvaluators;
    GetLightEvaluators(md, &theEvaluators);
    SetLightUniforms(aProgram, &theEvaluators);
}

void DrawBox(ModelData *md)
{
    const GLuint theProgram = md->itsGraphics.itsColorProgram;
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(theProgram);
    SetUniform3f(theProgram, UniformScaleFactors, kBoxHalfWidth, kBoxHalfWidth, kBoxHalfWidth);
    SetUniform3f(theProgram, UniformColor, 1.0, 1.0, 1.0);
    BindSquareVAO(md->itsGraphics.itsVertexArrays[3]);
    Matrix4 theViewOrientation;
    GetViewOrientation(md, theViewOrientation);

    // Walls x, y, z = +kBoxHalfWidth, then the half turn gives the walls at
    // −kBoxHalfWidth, all facing inward, so culling leaves the open box the
    // viewer looks into.
    SetIdentity(md->itsObjectPlacement);
    md->itsObjectPlacement[3][0] = kBoxHalfWidth;
    for (int theHalf = 0; theHalf < 2; theHalf++) {
        for (int theWall = 0; theWall < 3; theWall++) {
            SetPlacementUniforms(md, theProgram, theViewOrientation);
            LightEvaluators theEvaluators;
            GetLightEvaluators(md, &theEvaluators);
            SetLightUniforms(theProgram, &theEvaluators);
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

    FrameLocationScope theLocations;
    SetUpFrameMatrices(md, aWidth, aHeight);
    if (md->itsMazeSize >= 2) {
        DrawTracks(md);
        DrawSlider(md);
        DrawGoal(md);
        SetIdentity(md->itsViewPlacement);
        DrawBox(md);
    }
    return GetOpenGLErrorText();
}
