// SPDX-License-Identifier: GPL-3.0-or-later
// The maze's own drawing: tracks and nodes, the ball (slider) and the goal.
#include "KesmorMazeDrawing.h"

#include "KesmorBall.h"
#include "KesmorFrameMatrices.h"
#include "KesmorFrameUniforms.h"
#include "KesmorMeshes.h"
#include "KesmorSlider.h"
#include "TarvexFailures.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"

#include <cmath>

namespace {

// Every row (a, b, c, e) becomes (c, a, b, e): a tube along +x turns onto +y,
// one along +y onto +z, and three turns are the identity again.
void RotateTrackFrame(Matrix4 aFrame)
{
    for (int i = 0; i < 4; i++) {
        const double a = aFrame[i][0], b = aFrame[i][1], c = aFrame[i][2];
        aFrame[i][0] = c;
        aFrame[i][1] = a;
        aFrame[i][2] = b;
    }
}

// Twelve placements of the goal frame: each cube face twice, facing out and in.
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

// Turns the tube's x axis onto the diagonal (1, 1, 1); translation row left 0.
const Matrix4 WTrackFrame = {
    {kUnitDiagonal, kUnitDiagonal, kUnitDiagonal, 0},
    {-0.7071067811865476, 0.7071067811865476, 0, 0},
    {-0.408248290463863, -0.408248290463863, 0.816496580927726, 0},
    {0, 0, 0, 1},
};

enum TrackPass { PassSpatialTracks = 0, PassWTracks = 1, PassNodes = 2 };

}  // namespace

void DrawTracks(ModelData *md)
{
    const unsigned int n = md->itsMazeSize;
    if (n == 0)
        return;
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, "DrawTracks", "Maze size must be at least 2");

    const GraphicsDataGL *g = &md->itsGraphics;
    const double theShear = md->its4DShear;
    Matrix4 P;  // the node's placement; only its translation changes
    SetIdentity(P);
    Matrix4 theViewOrientation;
    GetViewOrientation(md, theViewOrientation);

    for (int thePass = PassSpatialTracks; thePass <= PassNodes; thePass++) {
        UniformLocationsGL L;
        Matrix4 B;  // the tube's placement relative to its node
        if (thePass == PassWTracks) {
            glBindTexture(GL_TEXTURE_2D, g->itsHueTexture);
            L = UseProgram(g->itsHueBlendProgram, g->itsHueBlendUniforms);
            // From a node to its +w neighbour, centred on the step's midpoint.
            SetUniform3f(L.itsScaleFactors, GetWStepLength(n, theShear), md->itsTrackRadius,
                md->itsTrackRadius);
            BindTubeVAO(g->itsVertexArrays.itsTubeWithWeights);
            CopyMatrix4(B, WTrackFrame);
            const double t = GetHalfWStepShear(n, theShear);
            B[3][0] = B[3][1] = B[3][2] = t;
        } else {
            glBindTexture(GL_TEXTURE_2D, 0);
            L = UseProgram(g->itsColorProgram, g->itsColorUniforms);
            if (thePass == PassSpatialTracks) {
                SetUniform3f(L.itsScaleFactors, 1.0, md->itsTrackRadius, md->itsTrackRadius);
                BindTubeVAO(g->itsVertexArrays.itsTube);
            } else {
                SetUniform3f(
                    L.itsScaleFactors, md->itsNodeRadius, md->itsNodeRadius, md->itsNodeRadius);
                BindBallVAO(g->itsVertexArrays.itsBall);
            }
            SetIdentity(B);
            B[3][0] = 0.5;  // from the node to its +x neighbour
        }

        // Every placement in a pass has the same first three rows for each
        // tube direction (B's, or the identity's for nodes), whatever the
        // node: the translation enters only the last row, and in the rows
        // above it is multiplied by B's zeros, which adds nothing (a sum
        // started at +0 is never −0). So the light evaluators are worked out
        // once per direction, and set only when the direction changes.
        const int theDirections = thePass == PassSpatialTracks ? 3 : 1;
        LightEvaluators theEvaluators[3];
        for (int d = 0; d < theDirections; d++) {
            if (thePass == PassNodes)
                CopyMatrix4(md->itsObjectPlacement, P);
            else
                MultiplyMatrices(B, P, md->itsObjectPlacement);
            GetLightEvaluators(md, &theEvaluators[d]);
            if (thePass == PassSpatialTracks)
                RotateTrackFrame(B);  // three turns bring B back
        }
        int theDirectionSet = -1;

        for (unsigned int w = 0; w < n; w++) {
            const double theHue = GetLevelHue(n, w);
            if (thePass == PassWTracks) {
                SetUniform1f(L.itsHueA, theHue);
                SetUniform1f(L.itsHueB, w < n - 1 ? GetLevelHue(n, w + 1) : 0.0);
            } else {
                double theColor[4];
                GetHueColor(theHue, theColor);
                SetColorUniform(L.itsColor, theColor);
            }
            const double s = GetScaled4DShear(n, theShear, w);

            for (unsigned int x = 0; x < n; x++) {
                P[3][0] = (double)(float)(x + s);
                for (unsigned int y = 0; y < n; y++) {
                    P[3][1] = (double)(float)(y + s);
                    for (unsigned int z = 0; z < n; z++) {
                        P[3][2] = (double)(float)(z + s);
                        const MazeNode *N = &md->itsNodes[x][y][z][w];
                        for (int d = 0; d < theDirections; d++) {
                            const bool theDraws = thePass == PassNodes
                                || N->itsOutbound[thePass == PassWTracks ? 3 : d];
                            if (theDraws) {
                                if (thePass == PassNodes)
                                    CopyMatrix4(md->itsObjectPlacement, P);
                                else
                                    MultiplyMatrices(B, P, md->itsObjectPlacement);
                                SetPlacementUniforms(md, L, theViewOrientation);
                                if (theDirectionSet != d) {
                                    SetLightUniforms(L, &theEvaluators[d]);
                                    theDirectionSet = d;
                                }
                                if (thePass == PassNodes)
                                    DrawBallMesh();
                                else
                                    DrawTubeMesh();
                            }
                            if (thePass == PassSpatialTracks)
                                RotateTrackFrame(B);
                        }
                    }
                }
            }
        }
    }
}

void DrawSlider(ModelData *md)
{
    const unsigned int n = md->itsMazeSize;
    if (n == 0)
        return;
    const GraphicsDataGL *g = &md->itsGraphics;
    glBindTexture(GL_TEXTURE_2D, 0);
    const UniformLocationsGL L = UseProgram(g->itsColorProgram, g->itsColorUniforms);
    BindBallVAO(g->itsVertexArrays.itsBall);
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, "DrawSlider", "Maze size must be at least 2");

    const SliderPosition *theSlider = &md->itsSlider;
    double p[4] = {(double)theSlider->itsNode.x, (double)theSlider->itsNode.y,
        (double)theSlider->itsNode.z, (double)theSlider->itsNode.w};
    if (theSlider->itsPlacement == SliderOnEdge && theSlider->itsDirection < 4)
        p[theSlider->itsDirection] += (double)theSlider->itsDistance;

    double theColor[4];
    GetHueColor(GetLevelHue(n, p[3]), theColor);
    for (int i = 0; i < 3; i++)
        theColor[i] = 0.625 + 0.375 * theColor[i];  // a paler tone than the nodes
    if (md->itsSimulation == SimulationPulseSlider) {
        // Toward white and back every 2π/32 seconds.
        const double f = (std::cos(32.0 * md->itsSimulationElapsedTime) + 1.0) / 2.0;
        for (int i = 0; i < 3; i++)
            theColor[i] = theColor[i] * f + (1.0 - f);
    }
    SetColorUniform(L.itsColor, theColor);
    SetUniform3f(L.itsScaleFactors, md->itsSliderRadius, md->itsSliderRadius, md->itsSliderRadius);

    const double s = GetScaled4DShear(n, md->its4DShear, p[3]);
    SetIdentity(md->itsObjectPlacement);
    for (int i = 0; i < 3; i++)
        md->itsObjectPlacement[3][i] = p[i] + s;
    SetTransformUniforms(md, L);
    DrawBallMesh();
}

void DrawGoal(ModelData *md)
{
    const unsigned int n = md->itsMazeSize;
    if (n == 0)
        return;
    const GraphicsDataGL *g = &md->itsGraphics;
    glBindTexture(GL_TEXTURE_2D, 0);
    const UniformLocationsGL L = UseProgram(g->itsColorProgram, g->itsColorUniforms);
    BindGoalVAO(g->itsVertexArrays.itsGoal);
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, "DrawGoal", "Maze size must be at least 2");

    double theColor[4] = {1.0, 1.0, 1.0, 1.0};
    if (!md->itsMazeIsSolved)
        GetHueColor(GetLevelHue(n, md->itsGoal.w), theColor);
    if (md->itsSimulation == SimulationFlashGoal) {
        // White once and back: the flash lasts π/32 seconds.
        const double v = std::sin(32.0 * md->itsSimulationElapsedTime);
        for (int i = 0; i < 3; i++)
            theColor[i] = theColor[i] * (1.0 - v) + v;
    }
    SetColorUniform(L.itsColor, theColor);
    const double G = md->itsGoalSize;
    SetUniform3f(L.itsScaleFactors, G, G, G);

    const double s = GetScaled4DShear(n, md->its4DShear, md->itsGoal.w);
    const double theGoal[3] = {(double)md->itsGoal.x, (double)md->itsGoal.y, (double)md->itsGoal.z};
    Matrix4 theViewOrientation;
    GetViewOrientation(md, theViewOrientation);
    for (const Matrix4 &thePlacement : GoalFacePlacements) {
        CopyMatrix4(md->itsObjectPlacement, thePlacement);
        for (int i = 0; i < 3; i++)
            md->itsObjectPlacement[3][i] = theGoal[i] + s + G * thePlacement[3][i];
        SetPlacementUniforms(md, L, theViewOrientation);
        LightEvaluators theEvaluators;
        GetLightEvaluators(md, &theEvaluators);
        SetLightUniforms(L, &theEvaluators);
        DrawGoalMesh();
    }
}
