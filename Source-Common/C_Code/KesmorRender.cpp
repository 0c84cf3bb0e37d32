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
    {0.5773502691896257, 0.5773502691896257, 0.5773502691896257, 0},
    {-0.7071067811865476, 0.7071067811865476, 0, 0},
    {-0.408248290463863, -0.408248290463863, 0.816496580927726, 0},
    {0, 0, 0, 1},
};

namespace {

void SetUniformMatrix(GLuint aProgram, const char *aName, const Matrix4 aMatrix)
{
    Matrix4f theFloats;
    ConvertMatrixToFloat(theFloats, aMatrix);
    glUniformMatrix4fv(glGetUniformLocation(aProgram, aName), 1, GL_FALSE, &theFloats[0][0]);
}

}  // namespace

void SetUniform1f(GLuint aProgram, const char *aName, double aValue)
{
    glUniform1f(glGetUniformLocation(aProgram, aName), (GLfloat)aValue);
}

void SetUniform3f(GLuint aProgram, const char *aName, double x, double y, double z)
{
    glUniform3f(glGetUniformLocation(aProgram, aName), (GLfloat)x, (GLfloat)y, (GLfloat)z);
}

void SetTransformUniforms(ModelData *md, GLuint aProgram)
{
    Matrix4 theViewOrientation, theModelView, theModelViewProjection, theMeshToView;
    MultiplyMatrices(md->itsViewPlacement, md->itsOrientationMatrix, theViewOrientation);
    MultiplyMatrices(md->itsObjectPlacement, theViewOrientation, theModelView);
    SetUniformMatrix(aProgram, "uniModelViewMatrix", theModelView);
    MultiplyMatrices(theModelView, md->itsProjection, theModelViewProjection);
    SetUniformMatrix(aProgram, "uniModelViewProjectionMatrix", theModelViewProjection);

    // The view placement only scales, so lighting leaves it out; the rest is
    // orthogonal, and its product with a column vector carries a view-aligned
    // direction back into mesh coordinates.
    MultiplyMatrices(md->itsObjectPlacement, md->itsOrientationMatrix, theMeshToView);
    Vector4 theEvaluator;
    MatrixTimesColumnVector(theMeshToView, &kDiffuseLightDirection, &theEvaluator);
    SetUniform3f(aProgram, "uniDiffuseEvaluator", theEvaluator.x, theEvaluator.y, theEvaluator.z);
    MatrixTimesColumnVector(theMeshToView, &kSpecularDirection, &theEvaluator);
    SetUniform3f(aProgram, "uniSpecularEvaluator", theEvaluator.x, theEvaluator.y, theEvaluator.z);
}

void DrawBox(ModelData *md)
{
    const GLuint theProgram = md->itsGraphics.itsColorProgram;
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(theProgram);
    SetUniform3f(theProgram, "uniScaleFactors", 1.5, 1.5, 1.5);
    SetUniform3f(theProgram, "uniColor", 1.0, 1.0, 1.0);
    BindSquareVAO(md->itsGraphics.itsVertexArrays[3]);

    // Walls x, y, z = +1.5, then the half turn gives x, y, z = −1.5, all
    // facing inward, so culling leaves the open box the viewer looks into.
    SetIdentity(md->itsObjectPlacement);
    md->itsObjectPlacement[3][0] = 1.5;
    for (int theHalf = 0; theHalf < 2; theHalf++) {
        for (int theWall = 0; theWall < 3; theWall++) {
            SetTransformUniforms(md, theProgram);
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
    }
    return GetOpenGLErrorText();
}
