// SPDX-License-Identifier: GPL-3.0-or-later
// The per-draw uniforms: program, placement matrices, light evaluators.
#include "KesmorFrameUniforms.h"

#include "TarvexMatrices.h"

// Turns the matrices held in g into the uniform values of one draw. Placement runs from mesh to
// view to clip, while the light directions run the other way, from view back to mesh, so that
// shading can be done in mesh coordinates. SetTransformUniforms does both at once; its parts can
// be called one by one by draws that share an orientation or the evaluators. The setters write to
// whichever program is current, so UseProgram comes before them.
const Vector4 kDiffuseLightDirection = {-0.27, 0.27, -0.92, 0.0};
const Vector4 kSpecularDirection = {-0.14, 0.14, -0.98, 0.0};

namespace {

void SetUniformMatrix(GLint aLocation, const Matrix4 aMatrix)
{
    Matrix4f theFloats;
    ConvertMatrixToFloat(theFloats, aMatrix);
    // With GL_FALSE GL reads the sixteen floats column by column, so the rows of a row-vector
    // matrix arrive as columns. That is already the form for multiplying a column vector, and
    // asking GL to transpose would undo it.
    glUniformMatrix4fv(aLocation, 1, GL_FALSE, &theFloats[0][0]);
}

}  // namespace

void LookUpUniformLocations(uint32_t aProgram, UniformLocationsGL *aLocations)
{
    UniformLocationsGL &L = *aLocations;
    // For a name the linked program does not use GL answers −1, and setting a uniform at −1 does
    // nothing. One record can thus serve programs that have only some of these uniforms.
    L.itsModelViewMatrix = glGetUniformLocation(aProgram, "uniModelViewMatrix");
    L.itsModelViewProjectionMatrix = glGetUniformLocation(aProgram, "uniModelViewProjectionMatrix");
    L.itsDiffuseEvaluator = glGetUniformLocation(aProgram, "uniDiffuseEvaluator");
    L.itsSpecularEvaluator = glGetUniformLocation(aProgram, "uniSpecularEvaluator");
    L.itsScaleFactors = glGetUniformLocation(aProgram, "uniScaleFactors");
    L.itsColor = glGetUniformLocation(aProgram, "uniColor");
    L.itsHueA = glGetUniformLocation(aProgram, "uniHueA");
    L.itsHueB = glGetUniformLocation(aProgram, "uniHueB");
}

UniformLocationsGL UseProgram(GLuint aProgram, const UniformLocationsGL &aLinked)
{
    glUseProgram(aProgram);
    if (aProgram != 0)
        return aLinked;
    UniformLocationsGL theNone;
    LookUpUniformLocations(aProgram, &theNone);
    return theNone;
}

void SetUniform1f(GLint aLocation, double aValue)
{
    glUniform1f(aLocation, (GLfloat)aValue);
}

void SetUniform3f(GLint aLocation, double x, double y, double z)
{
    glUniform3f(aLocation, (GLfloat)x, (GLfloat)y, (GLfloat)z);
}

void SetColorUniform(GLint aLocation, const double aColor[3])
{
    SetUniform3f(aLocation, aColor[0], aColor[1], aColor[2]);
}

void GetViewOrientation(const GraphicsDataGL *g, Matrix4 aViewOrientation)
{
    MultiplyMatrices(g->itsViewPlacement, g->itsOrientationMatrix, aViewOrientation);
}

void SetPlacementUniforms(
    const GraphicsDataGL *g, const UniformLocationsGL &aUniforms, const Matrix4 aViewOrientation)
{
    Matrix4 theModelView, theModelViewProjection;
    // Rounding makes matrix products depend on their grouping. Multiplying by the ready-made
    // aViewOrientation, then by the projection, keeps the shared and the one-call paths equal to
    // the last bit.
    MultiplyMatrices(g->itsObjectPlacement, aViewOrientation, theModelView);
    SetUniformMatrix(aUniforms.itsModelViewMatrix, theModelView);
    MultiplyMatrices(theModelView, g->itsProjection, theModelViewProjection);
    SetUniformMatrix(aUniforms.itsModelViewProjectionMatrix, theModelViewProjection);
}

void GetLightEvaluators(const GraphicsDataGL *g, LightEvaluators *anEvaluators)
{
    // The view placement only scales, so lighting leaves it out; the rest is
    // orthogonal, and its product with a column vector carries a view-aligned
    // direction back into mesh coordinates. Each evaluator component reads
    // only the first three rows of the product, and those only the first
    // three rows of the placement.
    Matrix4 theMeshToView;
    MultiplyMatrices(g->itsObjectPlacement, g->itsOrientationMatrix, theMeshToView);
    MatrixTimesColumnVector(theMeshToView, &kDiffuseLightDirection, &anEvaluators->itsDiffuse);
    MatrixTimesColumnVector(theMeshToView, &kSpecularDirection, &anEvaluators->itsSpecular);
}

void SetLightUniforms(const UniformLocationsGL &aUniforms, const LightEvaluators *anEvaluators)
{
    const Vector4 &d = anEvaluators->itsDiffuse, &s = anEvaluators->itsSpecular;
    // The fourth component comes from the placement's translation row and is no part of a
    // direction, so it is not sent.
    SetUniform3f(aUniforms.itsDiffuseEvaluator, d.x, d.y, d.z);
    SetUniform3f(aUniforms.itsSpecularEvaluator, s.x, s.y, s.z);
}

void SetTransformUniforms(const GraphicsDataGL *g, const UniformLocationsGL &aUniforms)
{
    Matrix4 theViewOrientation;
    GetViewOrientation(g, theViewOrientation);
    SetPlacementUniforms(g, aUniforms, theViewOrientation);
    LightEvaluators theEvaluators;
    GetLightEvaluators(g, &theEvaluators);
    SetLightUniforms(aUniforms, &theEvaluators);
}

GLuint GetFrameProgram(
    const GraphicsDataGL *g, FrameProgram aKind, const UniformLocationsGL **aUniforms)
{
    const LightProgramGL &p = g->itsLightPrograms[aKind];
    // The choice is made for each kind separately: a kind whose light program is still 0 falls
    // through to the full picture's program even while others use theirs.
    if (g->itsWindowBuffers.itsLightMeshes && p.itsProgram != 0) {
        *aUniforms = &p.itsUniforms;
        return p.itsProgram;
    }
    if (aKind == FrameProgramHueBlend) {
        *aUniforms = &g->itsHueBlendUniforms;
        return g->itsHueBlendProgram;
    }
    *aUniforms = &g->itsColorUniforms;
    return g->itsColorProgram;
}

void ClearUniformLocations(UniformLocationsGL *aLocations)
{
    *aLocations = {-1, -1, -1, -1, -1, -1, -1, -1};
}
