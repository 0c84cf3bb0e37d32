// SPDX-License-Identifier: GPL-3.0-or-later
// The maze's own drawing: tracks and nodes, the ball (slider) and the goal,
// and the hinted track's flash.
#include "KesmorMazeDrawing.h"

#include "KesmorBall.h"
#include "KesmorFrameMatrices.h"
#include "KesmorFrameUniforms.h"
#include "KesmorHighlights.h"
#include "KesmorLevelPalette.h"
#include "KesmorMaze.h"
#include "KesmorMeshes.h"
#include "TarvexFailures.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"

#include <cmath>

namespace {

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

// Tubes from a node to its +x, +y and +z neighbours: the mesh's x axis
// turned onto each direction, centred halfway along the step.
const Matrix4 SpatialTrackFrames[3] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5, 0, 0, 1}},
    {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0.5, 0, 1}},
    {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5, 1}},
};
const Matrix4 NodeFrame[1] = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

constexpr int kAtEveryNode = -1;

// One pass draws one kind of part wherever the maze has it, with one program,
// one vertex array and one scale. A part stands on a node's outbound edge in
// a direction, placed by that direction's frame relative to the node.
struct TrackPass {
    GLuint itsProgram;
    const UniformLocationsGL *itsUniforms;
    GLuint itsTexture;  // 0: none
    GLuint itsVertexArray;
    void (*itsBindVertexArray)(GLuint);
    double itsScale[3];
    void (*itsSetLevelHue)(
        const UniformLocationsGL &, LevelPalette, unsigned int aMazeSize, unsigned int aW);
    int itsDirectionCount;
    int itsEdges[3];  // the outbound edge each direction needs, or kAtEveryNode
    const Matrix4 *itsFrames;  // one per direction
    void (*itsDrawMesh)(void);
};

void SetLevelColor(
    const UniformLocationsGL &L, LevelPalette aPalette, unsigned int n, unsigned int w)
{
    double theColor[4];
    GetLevelColor(aPalette, n, w, theColor);
    SetColorUniform(L.itsColor, theColor);
}

// A w-track blends from its level's hue to the next level's; the hue texture
// holds the palette.
void SetLevelHues(const UniformLocationsGL &L, LevelPalette, unsigned int n, unsigned int w)
{
    SetUniform1f(L.itsHueA, GetLevelHue(n, w));
    SetUniform1f(L.itsHueB, w < n - 1 ? GetLevelHue(n, w + 1) : 0.0);
}

void DrawTrackPass(
    const DrawnState *d, GraphicsDataGL *g, const TrackPass &aPass, const Matrix4 aViewOrientation)
{
    const unsigned int n = d->itsMazeSize;
    glBindTexture(GL_TEXTURE_2D, aPass.itsTexture);
    const UniformLocationsGL L = UseProgram(aPass.itsProgram, *aPass.itsUniforms);
    SetUniform3f(L.itsScaleFactors, aPass.itsScale[0], aPass.itsScale[1], aPass.itsScale[2]);
    aPass.itsBindVertexArray(aPass.itsVertexArray);

    Matrix4 P;  // the node's placement; only its translation changes
    SetIdentity(P);
    // Every placement in a pass has the same first three rows for each
    // direction, whatever the node: the translation enters only the last row,
    // and in the rows above it is multiplied by the frame's zeros, which adds
    // nothing (a sum started at +0 is never −0). So the light evaluators are
    // worked out once per direction, and set only when the direction changes.
    LightEvaluators theEvaluators[3];
    for (int d = 0; d < aPass.itsDirectionCount; d++) {
        MultiplyMatrices(aPass.itsFrames[d], P, g->itsObjectPlacement);
        GetLightEvaluators(g, &theEvaluators[d]);
    }
    int theDirectionSet = -1;

    for (unsigned int w = 0; w < n; w++) {
        aPass.itsSetLevelHue(L, d->itsLevelPalette, n, w);
        const double s = GetScaled4DShear(n, d->its4DShear, w);
        ForEachNodeOfLevel(n, w, [&](MazePoint p) {
            const MazeNode &N = d->itsNodes[p.x][p.y][p.z][p.w];
            P[3][0] = (double)(float)(p.x + s);
            P[3][1] = (double)(float)(p.y + s);
            P[3][2] = (double)(float)(p.z + s);
            for (int d = 0; d < aPass.itsDirectionCount; d++) {
                const int theEdge = aPass.itsEdges[d];
                if (theEdge != kAtEveryNode && !N.itsOutbound[theEdge])
                    continue;
                MultiplyMatrices(aPass.itsFrames[d], P, g->itsObjectPlacement);
                SetPlacementUniforms(g, L, aViewOrientation);
                if (theDirectionSet != d) {
                    SetLightUniforms(L, &theEvaluators[d]);
                    theDirectionSet = d;
                }
                aPass.itsDrawMesh();
            }
        });
    }
}

// The opening of the ball's and the goal's draws: the colour program, no
// texture, the part's vertex array. False when there is no maze to draw in.
bool BeginColorPart(const DrawnState *d, GraphicsDataGL *g, FrameProgram aProgram,
    void (*aBindVertexArray)(GLuint), GLuint aVertexArray, const char *aFunction,
    UniformLocationsGL *aUniforms)
{
    const unsigned int n = d->itsMazeSize;
    if (n == 0)
        return false;
    const UniformLocationsGL *theLinked = nullptr;
    const GLuint theProgram = GetFrameProgram(g, aProgram, &theLinked);
    glBindTexture(GL_TEXTURE_2D, 0);
    *aUniforms = UseProgram(theProgram, *theLinked);
    aBindVertexArray(aVertexArray);
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, aFunction, "Maze size must be at least 2");
    return true;
}

}  // namespace

void DrawTracks(const DrawnState *d, GraphicsDataGL *g)
{
    const unsigned int n = d->itsMazeSize;
    if (n == 0)
        return;
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, "DrawTracks", "Maze size must be at least 2");

    const double r = d->itsTrackRadius, R = d->itsNodeRadius;
    // From a node to its +w neighbour, centred on the step's midpoint.
    Matrix4 theWTrackFrame[1];
    CopyMatrix4(theWTrackFrame[0], WTrackFrame);
    const double t = GetHalfWStepShear(n, d->its4DShear);
    theWTrackFrame[0][3][0] = theWTrackFrame[0][3][1] = theWTrackFrame[0][3][2] = t;

    // A moving picture on a slow renderer takes the lighter tube, nodes and programs.
    const WindowBuffersGL &b = g->itsWindowBuffers;
    const bool theLight = b.itsLightMeshes;
    void (*const theDrawTube)(void) = theLight ? DrawLightTubeMesh : DrawTubeMesh;
    const UniformLocationsGL *theColorUniforms = nullptr, *theHueBlendUniforms = nullptr;
    const GLuint theColor = GetFrameProgram(g, FrameProgramColor, &theColorUniforms);
    const GLuint theHueBlend = GetFrameProgram(g, FrameProgramHueBlend, &theHueBlendUniforms);
    const TrackPass thePasses[] = {
        // the tracks along x, y and z, in their level's colour
        {theColor, theColorUniforms, 0, theLight ? b.itsLightTubeArray : g->itsVertexArrays.itsTube,
            BindTubeVAO, {1.0, r, r}, SetLevelColor, 3, {0, 1, 2}, SpatialTrackFrames, theDrawTube},
        // the tracks along w, blending the hues of the two levels they join
        {theHueBlend, theHueBlendUniforms, g->itsHueTexture,
            theLight ? b.itsLightTubeArrayWithWeights : g->itsVertexArrays.itsTubeWithWeights,
            BindTubeVAO, {GetWStepLength(n, d->its4DShear), r, r}, SetLevelHues, 1, {3},
            theWTrackFrame, theDrawTube},
        // the nodes
        {theColor, theColorUniforms, 0, g->itsVertexArrays.itsBall, BindBallVAO, {R, R, R},
            SetLevelColor, 1, {kAtEveryNode}, NodeFrame,
            theLight ? DrawLightNodeMesh : DrawBallMesh},
    };
    Matrix4 theViewOrientation;
    GetViewOrientation(g, theViewOrientation);
    for (const TrackPass &thePass : thePasses)
        DrawTrackPass(d, g, thePass, theViewOrientation);
}

void DrawSlider(const DrawnState *d, GraphicsDataGL *g)
{
    UniformLocationsGL L;
    if (!BeginColorPart(
            d, g, FrameProgramColor, BindBallVAO, g->itsVertexArrays.itsBall, "DrawSlider", &L))
        return;
    const unsigned int n = d->itsMazeSize;

    // Not GetSliderPosition, which rounds differently (its w is summed in
    // float and the edge's step added after the shear): the picture keeps its own.
    const SliderPosition *theSlider = &d->itsSlider;
    double p[4] = {(double)theSlider->itsNode.x, (double)theSlider->itsNode.y,
        (double)theSlider->itsNode.z, (double)theSlider->itsNode.w};
    if (theSlider->itsPlacement == SliderOnEdge && theSlider->itsDirection < 4)
        p[theSlider->itsDirection] += (double)theSlider->itsDistance;

    double theColor[4];
    GetLevelColor(d->itsLevelPalette, n, p[3], theColor);
    for (int i = 0; i < 3; i++)
        theColor[i] = 0.625 + 0.375 * theColor[i];  // a paler tone than the nodes
    if (d->itsSimulation == SimulationPulseSlider) {
        // Toward white and back every 2π/32 seconds.
        const WindowBuffersGL &b = g->itsWindowBuffers;
        const double f = b.itsPulseStepChosen
            ? (double)b.itsPulseStep / kPulseSteps
            : (std::cos(32.0 * d->itsSimulationElapsedTime) + 1.0) / 2.0;
        for (int i = 0; i < 3; i++)
            theColor[i] = theColor[i] * f + (1.0 - f);
    }
    if (BallAndGoalAreLitInFrame(d, g))
        GetHighlightColor(theColor, theColor);
    SetColorUniform(L.itsColor, theColor);
    SetUniform3f(L.itsScaleFactors, d->itsSliderRadius, d->itsSliderRadius, d->itsSliderRadius);

    const double s = GetScaled4DShear(n, d->its4DShear, p[3]);
    SetIdentity(g->itsObjectPlacement);
    for (int i = 0; i < 3; i++)
        g->itsObjectPlacement[3][i] = p[i] + s;
    SetTransformUniforms(g, L);
    if (g->itsWindowBuffers.itsLightMeshes)
        DrawLightBallMesh();
    else
        DrawBallMesh();
}

void DrawGoal(const DrawnState *d, GraphicsDataGL *g)
{
    UniformLocationsGL L;
    if (!BeginColorPart(
            d, g, FrameProgramFlat, BindGoalVAO, g->itsVertexArrays.itsGoal, "DrawGoal", &L))
        return;
    const unsigned int n = d->itsMazeSize;

    double theColor[4] = {1.0, 1.0, 1.0, 1.0};
    if (!d->itsMazeIsSolved)
        GetLevelColor(d->itsLevelPalette, n, d->itsGoal.w, theColor);
    if (BallAndGoalAreLitInFrame(d, g))
        GetHighlightColor(theColor, theColor);  // against its own colour, white when solved
    else if (d->itsSimulation == SimulationFlashGoal) {
        // White once and back: the flash lasts π/32 seconds.
        const double v = std::sin(32.0 * d->itsSimulationElapsedTime);
        for (int i = 0; i < 3; i++)
            theColor[i] = theColor[i] * (1.0 - v) + v;
    }
    SetColorUniform(L.itsColor, theColor);
    const double G = d->itsGoalSize;
    SetUniform3f(L.itsScaleFactors, G, G, G);

    const double s = GetScaled4DShear(n, d->its4DShear, d->itsGoal.w);
    const double theGoal[3] = {(double)d->itsGoal.x, (double)d->itsGoal.y, (double)d->itsGoal.z};
    Matrix4 theViewOrientation;
    GetViewOrientation(g, theViewOrientation);
    for (const Matrix4 &thePlacement : GoalFacePlacements) {
        CopyMatrix4(g->itsObjectPlacement, thePlacement);
        for (int i = 0; i < 3; i++)
            g->itsObjectPlacement[3][i] = theGoal[i] + s + G * thePlacement[3][i];
        SetPlacementUniforms(g, L, theViewOrientation);
        LightEvaluators theEvaluators;
        GetLightEvaluators(g, &theEvaluators);
        SetLightUniforms(L, &theEvaluators);
        DrawGoalMesh();
    }
}

void DrawHint(const DrawnState *d, GraphicsDataGL *g)
{
    const unsigned int n = d->itsMazeSize;
    const DrawnHighlights &h = d->itsDrawnHighlights;
    const MazePoint p = h.itsHintNode;
    const unsigned int theDirection = h.itsHintDirection;
    if (n < 2 || !HintTrackIsLitInFrame(d, g) || theDirection > 3 || p.x >= n || p.y >= n
        || p.z >= n || p.w >= n || !d->itsNodes[p.x][p.y][p.z][p.w].itsOutbound[theDirection])
        return;

    // Its level's colour; a w-track's lies between the two levels it joins.
    double theColor[4], theFlash[4];
    GetLevelColor(d->itsLevelPalette, n, p.w, theColor);
    if (theDirection == 3) {
        double theNext[4];
        GetLevelColor(d->itsLevelPalette, n, p.w + 1, theNext);
        for (int i = 0; i < 3; i++)
            theColor[i] = 0.5 * (theColor[i] + theNext[i]);
    }
    GetHighlightColor(theColor, theFlash);

    const WindowBuffersGL &b = g->itsWindowBuffers;
    const double r = d->itsTrackRadius;
    glBindTexture(GL_TEXTURE_2D, 0);
    const UniformLocationsGL *theLinked = nullptr;
    const GLuint theProgram = GetFrameProgram(g, FrameProgramColor, &theLinked);
    const UniformLocationsGL L = UseProgram(theProgram, *theLinked);
    SetUniform3f(
        L.itsScaleFactors, theDirection == 3 ? GetWStepLength(n, d->its4DShear) : 1.0, r, r);
    SetColorUniform(L.itsColor, theFlash);
    BindTubeVAO(b.itsLightMeshes ? b.itsLightTubeArray : g->itsVertexArrays.itsTube);

    Matrix4 theFrame, P, theKept;
    if (theDirection == 3) {
        CopyMatrix4(theFrame, WTrackFrame);
        const double t = GetHalfWStepShear(n, d->its4DShear);
        theFrame[3][0] = theFrame[3][1] = theFrame[3][2] = t;
    } else
        CopyMatrix4(theFrame, SpatialTrackFrames[theDirection]);
    SetIdentity(P);
    const double s = GetScaled4DShear(n, d->its4DShear, p.w);
    P[3][0] = (double)(float)(p.x + s);
    P[3][1] = (double)(float)(p.y + s);
    P[3][2] = (double)(float)(p.z + s);
    CopyMatrix4(theKept, g->itsObjectPlacement);
    MultiplyMatrices(theFrame, P, g->itsObjectPlacement);
    Matrix4 theViewOrientation;
    GetViewOrientation(g, theViewOrientation);
    SetPlacementUniforms(g, L, theViewOrientation);
    LightEvaluators theEvaluators;
    GetLightEvaluators(g, &theEvaluators);
    SetLightUniforms(L, &theEvaluators);

    glDisable(GL_DEPTH_TEST);
    if (b.itsLightMeshes)
        DrawLightTubeMesh();
    else
        DrawTubeMesh();
    glEnable(GL_DEPTH_TEST);
    CopyMatrix4(g->itsObjectPlacement, theKept);
}
