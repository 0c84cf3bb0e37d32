// SPDX-License-Identifier: GPL-3.0-or-later
// What the rendering benchmarks share: the seeded scenes, the 4× screen they
// draw onto, the floor (the same picture with the fewest GL calls), the GL
// entry points swapped for stubs, and the game-beside-floor timing loop.
#pragma once

#include "HeadlessGL.h"
#include "KesmorGraphicsData.h"
#include "KesmorModelData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace RenderBench {

// A multisampled framebuffer standing in for the 4× screen, and the
// single-sample one that the swap resolves it into.
class ScreenTarget {
public:
    ScreenTarget(GLsizei aWidth, GLsizei aHeight);
    ~ScreenTarget();
    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[0]); }
    // What the swap does, and waiting for the rasterizer to finish.
    void present() const;
    std::vector<uint8_t> read() const;

private:
    GLsizei itsWidth, itsHeight;
    GLuint itsFramebuffers[2] = {0, 0};
    GLuint itsRenderbuffers[3] = {0, 0, 0};
};

// One game state per maze size, turned off the axes as in play.
ModelData *Scene(unsigned int aMazeSize);
// The GL record beside each scene, as a view keeps one beside its context.
GraphicsDataGL *SceneGraphics(const ModelData *md);

// Mean of the per-channel differences between two pictures, 0 to 255.
double MeanDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// ---- GL entry points replaced for a while, to record or to take the driver out ----

// One draw call of RenderFrame: the mesh it drew (its slot in the floor's
// order: ball, tube, tube with weights, square, goal) and the uniforms set.
struct RecordedDraw {
    int itsVertexArraySlot;
    bool itsHueBlend;
    float itsMVP[16], itsScale[3], itsDiffuse[3], itsSpecular[3], itsColor[3], itsHues[2];
};

// The draws RenderFrame makes for this state and size, with the driver taken out.
std::vector<RecordedDraw> RecordDraws(ModelData *md, unsigned int aWidth, unsigned int aHeight);

// Swaps every entry point RenderFrame calls for a stub while it lives.
class StubbedGL {
public:
    StubbedGL();
    ~StubbedGL();
    StubbedGL(const StubbedGL &) = delete;
    StubbedGL &operator=(const StubbedGL &) = delete;

private:
    void *itsSaved[17];
};

// Swaps only the clear and the draws for stubs while it lives.
class StubbedDraws {
public:
    StubbedDraws();
    ~StubbedDraws();
    StubbedDraws(const StubbedDraws &) = delete;
    StubbedDraws &operator=(const StubbedDraws &) = delete;

private:
    PFNGLDRAWARRAYSPROC itsDrawArrays;
    PFNGLDRAWELEMENTSPROC itsDrawElements;
    PFNGLCLEARPROC itsClear;
};

// ---- The floor: the recorded draws, instanced, five draw calls a frame ----

class Floor {
public:
    explicit Floor(ModelData *md, unsigned int aWidth, unsigned int aHeight);
    ~Floor();
    Floor(const Floor &) = delete;
    Floor &operator=(const Floor &) = delete;

    void draw(unsigned int aWidth, unsigned int aHeight) const;
    size_t recordedDraws() const { return itsDrawCount; }

private:
    static constexpr int kFloatsPerInstance = 16 + 4 * 3 + 2;

    static GLuint MakeProgram(const char *aPrefix);
    void MakeVertexArray(int aSlot);

    const GraphicsDataGL *itsGraphics;
    GLuint itsPrograms[2] = {};  // without and with the hue texture
    GLuint itsVertexArrays[5] = {};
    GLuint itsInstanceBuffers[5] = {};
    GLsizei itsInstances[5] = {};
    size_t itsDrawCount = 0;
};

// ---- Timing the game beside the floor ----

// The seconds a frame drawn by aDraw takes.
template <class Draw> double TimeFrame(Draw aDraw)
{
    const std::chrono::steady_clock::time_point theStart = std::chrono::steady_clock::now();
    aDraw();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - theStart).count();
}

// The game's frame and the floor's in turn, each timed on its own (each
// returns its seconds) and in alternating order, so that a change in the
// machine's load falls on both alike. An iteration is one of each. Sets the
// counters game_ms and floor_ms, each one's mean frame time; returns each
// one's total seconds, the game's first.
template <class GameFrame, class FloorFrame>
std::pair<double, double> TimeInTurn(
    benchmark::State &aState, GameFrame aGameFrame, FloorFrame aFloorFrame)
{
    double theSeconds[2] = {0.0, 0.0};  // the game's, the floor's
    bool theGameFirst = true;
    for (auto _ : aState) {
        double thePair = 0.0;
        for (int i = 0; i < 2; i++) {
            const bool theGame = (i == 0) == theGameFirst;
            const double theFrame = theGame ? aGameFrame() : aFloorFrame();
            theSeconds[theGame ? 0 : 1] += theFrame;
            thePair += theFrame;
        }
        theGameFirst = !theGameFirst;
        aState.SetIterationTime(thePair);
    }
    const double theCount = (double)aState.iterations();
    aState.counters["game_ms"] = 1000.0 * theSeconds[0] / theCount;
    aState.counters["floor_ms"] = 1000.0 * theSeconds[1] / theCount;
    return {theSeconds[0], theSeconds[1]};
}

}  // namespace RenderBench
