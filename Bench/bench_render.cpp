// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering speed on the headless context: RenderFrame against a floor (the
// same picture drawn with the fewest GL calls), the game's own CPU work per
// frame with the driver taken out, and a 4096 × 4096 capture with TIFF.
//
// Software GL runs on LP_NUM_THREADS rasterizer threads, read when the
// context is made, so run this program once per setting; for a two-core
// machine, keep the TIFF encoder's threads on two cores as well:
//     LP_NUM_THREADS=2 taskset -c 0,1 bench_render      and      bench_render
// The capture's peak memory is the process's, so measure it alone:
//     bench_render --benchmark_filter=Capture
#include "HeadlessGL.h"
#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"
#include "TarvexAllocation.h"
#include "TarvexImage.h"
#include "TarvexTIFF.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A multisampled framebuffer standing in for the 4× screen, and the
// single-sample one that the swap resolves it into.
class ScreenTarget {
public:
    ScreenTarget(GLsizei aWidth, GLsizei aHeight)
        : itsWidth(aWidth)
        , itsHeight(aHeight)
    {
        GLint theSamples = 4;
        glGetIntegerv(GL_MAX_SAMPLES, &theSamples);
        theSamples = theSamples < 4 ? theSamples : 4;
        glGenFramebuffers(2, itsFramebuffers);
        glGenRenderbuffers(3, itsRenderbuffers);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, theSamples, GL_RGBA8, aWidth, aHeight);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, itsRenderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[1]);
        glRenderbufferStorageMultisample(
            GL_RENDERBUFFER, theSamples, GL_DEPTH_COMPONENT24, aWidth, aHeight);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, itsRenderbuffers[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[1]);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[2]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, aWidth, aHeight);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, itsRenderbuffers[2]);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[0]);
    }
    ~ScreenTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(2, itsFramebuffers);
        glDeleteRenderbuffers(3, itsRenderbuffers);
    }
    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[0]); }
    // What the swap does, and waiting for the rasterizer to finish.
    void present() const
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, itsFramebuffers[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, itsFramebuffers[1]);
        glBlitFramebuffer(
            0, 0, itsWidth, itsHeight, 0, 0, itsWidth, itsHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
        bind();
    }
    std::vector<uint8_t> read() const
    {
        std::vector<uint8_t> thePixels((size_t)itsWidth * itsHeight * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[1]);
        glReadPixels(0, 0, itsWidth, itsHeight, GL_RGBA, GL_UNSIGNED_BYTE, thePixels.data());
        bind();
        return thePixels;
    }

private:
    GLsizei itsWidth, itsHeight;
    GLuint itsFramebuffers[2] = {0, 0};
    GLuint itsRenderbuffers[3] = {0, 0, 0};
};

// The GL record beside each scene, as a view keeps one beside its context.
GraphicsDataGL *SceneGraphics(const ModelData *md)
{
    static std::map<const ModelData *, std::unique_ptr<GraphicsDataGL>> theRecords;
    std::unique_ptr<GraphicsDataGL> &theRecord = theRecords[md];
    if (!theRecord)
        theRecord = std::make_unique<GraphicsDataGL>();
    return theRecord.get();
}

// One game state per maze size, turned off the axes as in play.
ModelData *Scene(unsigned int aMazeSize)
{
    static std::map<unsigned int, std::unique_ptr<ModelData>> theScenes;
    std::unique_ptr<ModelData> &theScene = theScenes[aMazeSize];
    if (!theScene) {
        if (!HeadlessGL::MakeCurrent()) {
            std::fprintf(stderr, "no headless OpenGL 3.3 core context\n");
            std::exit(1);
        }
        theScene.reset(new ModelData);
        SetUpModelData(theScene.get());
        srandom(1234);
        ResetMaze(theScene.get(), aMazeSize);
        theScene->itsSimulation = SimulationNone;
        const double a = 0.9, b = 0.2, c = 0.3, d = 0.25;
        const double theLength = std::sqrt(a * a + b * b + c * c + d * d);
        theScene->itsOrientation = {a / theLength, b / theLength, c / theLength, d / theLength};
        if (ErrorText theError =
                SetUpGraphicsAsNeeded(theScene.get(), SceneGraphics(theScene.get()))) {
            std::fprintf(stderr, "GL set-up failed\n");
            (void)theError;
            std::exit(1);
        }
    }
    return theScene.get();
}

// ---- GL entry points replaced for a while, to record or to take the driver out ----

struct RecordedDraw {
    int itsVertexArraySlot;
    bool itsHueBlend;
    float itsMVP[16], itsScale[3], itsDiffuse[3], itsSpecular[3], itsColor[3], itsHues[2];
};

enum UniformSlot {
    SlotMV = 1,
    SlotMVP,
    SlotDiffuse,
    SlotSpecular,
    SlotScale,
    SlotColor,
    SlotHueA,
    SlotHueB
};

struct Recorder {
    bool itsRecording = false;
    const GraphicsDataGL *itsGraphics = nullptr;
    GLuint itsProgram = 0, itsVertexArray = 0;
    RecordedDraw itsCurrent = {};
    std::vector<RecordedDraw> itsDraws;
} gRecorder;

GLint StubGetUniformLocation(GLuint, const GLchar *aName)
{
    if (!gRecorder.itsRecording)
        return 0;
    static const char *const theNames[] = {nullptr, "uniModelViewMatrix",
        "uniModelViewProjectionMatrix", "uniDiffuseEvaluator", "uniSpecularEvaluator",
        "uniScaleFactors", "uniColor", "uniHueA", "uniHueB"};
    for (GLint i = 1; i < 9; i++)
        if (std::strcmp(aName, theNames[i]) == 0)
            return i;
    return -1;
}

void StubUniform3f(GLint aLocation, GLfloat x, GLfloat y, GLfloat z)
{
    if (!gRecorder.itsRecording)
        return;
    float *theTarget = aLocation == SlotDiffuse ? gRecorder.itsCurrent.itsDiffuse
        : aLocation == SlotSpecular             ? gRecorder.itsCurrent.itsSpecular
        : aLocation == SlotScale                ? gRecorder.itsCurrent.itsScale
        : aLocation == SlotColor                ? gRecorder.itsCurrent.itsColor
                                                : nullptr;
    if (theTarget) {
        theTarget[0] = x;
        theTarget[1] = y;
        theTarget[2] = z;
    }
}

void StubUniform1f(GLint aLocation, GLfloat aValue)
{
    if (gRecorder.itsRecording && (aLocation == SlotHueA || aLocation == SlotHueB))
        gRecorder.itsCurrent.itsHues[aLocation - SlotHueA] = aValue;
}

void StubUniformMatrix4fv(GLint aLocation, GLsizei, GLboolean, const GLfloat *aValue)
{
    if (gRecorder.itsRecording && aLocation == SlotMVP)
        std::memcpy(gRecorder.itsCurrent.itsMVP, aValue, sizeof gRecorder.itsCurrent.itsMVP);
}

void StubUseProgram(GLuint aProgram)
{
    gRecorder.itsProgram = aProgram;
}

void StubBindVertexArray(GLuint anArray)
{
    gRecorder.itsVertexArray = anArray;
}

void RecordDraw()
{
    if (!gRecorder.itsRecording)
        return;
    RecordedDraw theDraw = gRecorder.itsCurrent;
    theDraw.itsVertexArraySlot = -1;
    const VertexArraysGL &a = gRecorder.itsGraphics->itsVertexArrays;
    const GLuint theSlots[5] = {a.itsBall, a.itsTube, a.itsTubeWithWeights, a.itsSquare, a.itsGoal};
    for (int i = 0; i < 5; i++)
        if (theSlots[i] == gRecorder.itsVertexArray)
            theDraw.itsVertexArraySlot = i;
    theDraw.itsHueBlend = gRecorder.itsProgram == gRecorder.itsGraphics->itsHueBlendProgram;
    gRecorder.itsDraws.push_back(theDraw);
}

void StubDrawArrays(GLenum, GLint, GLsizei)
{
    RecordDraw();
}

void StubDrawElements(GLenum, GLsizei, GLenum, const void *)
{
    RecordDraw();
}

GLenum StubCheckFramebufferStatus(GLenum)
{
    return GL_FRAMEBUFFER_COMPLETE;
}

GLenum StubGetError()
{
    return GL_NO_ERROR;
}

void StubEnum(GLenum)
{
}
void StubEnum2(GLenum, GLenum)
{
}
void StubBindTexture(GLenum, GLuint)
{
}
void StubClearColor(GLfloat, GLfloat, GLfloat, GLfloat)
{
}
void StubViewport(GLint, GLint, GLsizei, GLsizei)
{
}
void StubClear(GLbitfield)
{
}

// Swaps every entry point RenderFrame calls for a stub while it lives.
class StubbedGL {
public:
    StubbedGL()
    {
        Swap(epoxy_glCheckFramebufferStatus, StubCheckFramebufferStatus, itsSaved[0]);
        Swap(epoxy_glGetError, StubGetError, itsSaved[1]);
        Swap(epoxy_glEnable, StubEnum, itsSaved[2]);
        Swap(epoxy_glDisable, StubEnum, itsSaved[3]);
        Swap(epoxy_glBlendFunc, StubEnum2, itsSaved[4]);
        Swap(epoxy_glClearColor, StubClearColor, itsSaved[5]);
        Swap(epoxy_glViewport, StubViewport, itsSaved[6]);
        Swap(epoxy_glClear, StubClear, itsSaved[7]);
        Swap(epoxy_glBindTexture, StubBindTexture, itsSaved[8]);
        Swap(epoxy_glUseProgram, StubUseProgram, itsSaved[9]);
        Swap(epoxy_glGetUniformLocation, StubGetUniformLocation, itsSaved[10]);
        Swap(epoxy_glUniform1f, StubUniform1f, itsSaved[11]);
        Swap(epoxy_glUniform3f, StubUniform3f, itsSaved[12]);
        Swap(epoxy_glUniformMatrix4fv, StubUniformMatrix4fv, itsSaved[13]);
        Swap(epoxy_glBindVertexArray, StubBindVertexArray, itsSaved[14]);
        Swap(epoxy_glDrawArrays, StubDrawArrays, itsSaved[15]);
        Swap(epoxy_glDrawElements, StubDrawElements, itsSaved[16]);
    }
    ~StubbedGL()
    {
        Restore(epoxy_glCheckFramebufferStatus, itsSaved[0]);
        Restore(epoxy_glGetError, itsSaved[1]);
        Restore(epoxy_glEnable, itsSaved[2]);
        Restore(epoxy_glDisable, itsSaved[3]);
        Restore(epoxy_glBlendFunc, itsSaved[4]);
        Restore(epoxy_glClearColor, itsSaved[5]);
        Restore(epoxy_glViewport, itsSaved[6]);
        Restore(epoxy_glClear, itsSaved[7]);
        Restore(epoxy_glBindTexture, itsSaved[8]);
        Restore(epoxy_glUseProgram, itsSaved[9]);
        Restore(epoxy_glGetUniformLocation, itsSaved[10]);
        Restore(epoxy_glUniform1f, itsSaved[11]);
        Restore(epoxy_glUniform3f, itsSaved[12]);
        Restore(epoxy_glUniformMatrix4fv, itsSaved[13]);
        Restore(epoxy_glBindVertexArray, itsSaved[14]);
        Restore(epoxy_glDrawArrays, itsSaved[15]);
        Restore(epoxy_glDrawElements, itsSaved[16]);
    }

private:
    template <typename F> static void Swap(F &anEntry, F aStub, void *&aSaved)
    {
        aSaved = reinterpret_cast<void *>(anEntry);
        anEntry = aStub;
    }
    template <typename F> static void Restore(F &anEntry, void *aSaved)
    {
        anEntry = reinterpret_cast<F>(aSaved);
    }
    void *itsSaved[17];
};

// Swaps only the clear and the draws for stubs while it lives.
class StubbedDraws {
public:
    StubbedDraws()
        : itsDrawArrays(epoxy_glDrawArrays)
        , itsDrawElements(epoxy_glDrawElements)
        , itsClear(epoxy_glClear)
    {
        epoxy_glDrawArrays = StubDrawArrays;
        epoxy_glDrawElements = StubDrawElements;
        epoxy_glClear = StubClear;
    }
    ~StubbedDraws()
    {
        epoxy_glDrawArrays = itsDrawArrays;
        epoxy_glDrawElements = itsDrawElements;
        epoxy_glClear = itsClear;
    }

private:
    PFNGLDRAWARRAYSPROC itsDrawArrays;
    PFNGLDRAWELEMENTSPROC itsDrawElements;
    PFNGLCLEARPROC itsClear;
};

// ---- The floor: the recorded draws, instanced, five draw calls a frame ----

const char *const kFloorVertexShader = R"(
in vec4 atrPosition;
in vec3 atrNormal;
in float atrWeight;
in mat4 insMVP;
in vec3 insScale;
in vec3 insDiffuse;
in vec3 insSpecular;
in vec3 insColor;
in vec2 insHues;
out vec3 varNormal;
out float varHue;
flat out vec3 varDiffuse;
flat out vec3 varSpecular;
flat out vec3 varColor;
void main()
{
    varNormal = atrNormal;
    varHue = mix(insHues.x, insHues.y, atrWeight);
    varDiffuse = insDiffuse;
    varSpecular = insSpecular;
    varColor = insColor;
    gl_Position = insMVP * vec4(atrPosition.xyz * insScale, atrPosition.w);
}
)";

// The game's lighting, with the object's values from the vertex stage; one
// program with the hue texture and one without, as in the game.
const char *const kFloorFragmentShader = R"(
in vec3 varNormal;
in float varHue;
flat in vec3 varDiffuse;
flat in vec3 varSpecular;
flat in vec3 varColor;
uniform sampler2D uniHueTexture;
out vec4 outColor;
void main()
{
#ifdef USE_HUE
    vec3 theBase = texture(uniHueTexture, vec2(varHue + 0.5 / 256.0, 0.5)).rgb;
#else
    vec3 theBase = varColor;
#endif
    vec3 theNormal = normalize(varNormal);
    float theDiffuse = max(dot(theNormal, varDiffuse), 0.0);
    float theSpecular = pow(max(dot(theNormal, varSpecular), 0.0), 40.0);
    vec3 theColor = theBase * (0.3 + 0.7 * theDiffuse) + vec3(0.35 * theSpecular);
    outColor = vec4(min(theColor, vec3(1.0)), 1.0);
}
)";

GLuint Compile(GLenum aType, const char *aPrefix, const char *aSource)
{
    GLuint theShader = glCreateShader(aType);
    const char *const theSources[2] = {aPrefix, aSource};
    glShaderSource(theShader, 2, theSources, nullptr);
    glCompileShader(theShader);
    GLint theStatus = 0;
    glGetShaderiv(theShader, GL_COMPILE_STATUS, &theStatus);
    if (!theStatus) {
        char theLog[1024];
        glGetShaderInfoLog(theShader, sizeof theLog, nullptr, theLog);
        std::fprintf(stderr, "floor shader: %s\n", theLog);
        std::exit(1);
    }
    return theShader;
}

class Floor {
public:
    explicit Floor(ModelData *md, unsigned int aWidth, unsigned int aHeight)
        : itsGraphics(SceneGraphics(md))
    {
        // Record what RenderFrame draws for this state and size.
        gRecorder = Recorder {};
        gRecorder.itsGraphics = SceneGraphics(md);
        gRecorder.itsRecording = true;
        {
            // The programs' uniforms are looked up at link, so the recorder
            // hands out its own slots in their place while it records.
            GraphicsDataGL *g = SceneGraphics(md);
            const UniformLocationsGL theLinked[2] = {g->itsColorUniforms, g->itsHueBlendUniforms};
            g->itsColorUniforms = g->itsHueBlendUniforms = {SlotMV, SlotMVP, SlotDiffuse,
                SlotSpecular, SlotScale, SlotColor, SlotHueA, SlotHueB};
            StubbedGL theStubs;
            RenderFrame(md, SceneGraphics(md), aWidth, aHeight);
            g->itsColorUniforms = theLinked[0];
            g->itsHueBlendUniforms = theLinked[1];
        }
        gRecorder.itsRecording = false;
        itsDrawCount = gRecorder.itsDraws.size();

        itsPrograms[0] = MakeProgram("#version 150\n");
        itsPrograms[1] = MakeProgram("#version 150\n#define USE_HUE\n");

        // One instance buffer and vertex array per mesh kind.
        for (int theSlot = 0; theSlot < 5; theSlot++) {
            std::vector<float> theData;
            for (const RecordedDraw &d : gRecorder.itsDraws) {
                if (d.itsVertexArraySlot != theSlot)
                    continue;
                theData.insert(theData.end(), d.itsMVP, d.itsMVP + 16);
                for (const float *v : {d.itsScale, d.itsDiffuse, d.itsSpecular, d.itsColor})
                    theData.insert(theData.end(), v, v + 3);
                theData.insert(theData.end(), d.itsHues, d.itsHues + 2);
            }
            itsInstances[theSlot] = (GLsizei)(theData.size() / kFloatsPerInstance);
            glGenBuffers(1, &itsInstanceBuffers[theSlot]);
            glBindBuffer(GL_ARRAY_BUFFER, itsInstanceBuffers[theSlot]);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(theData.size() * sizeof(float)),
                theData.data(), GL_STATIC_DRAW);
            MakeVertexArray(theSlot);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
    }
    ~Floor()
    {
        glDeleteVertexArrays(5, itsVertexArrays);
        glDeleteBuffers(5, itsInstanceBuffers);
        glDeleteProgram(itsPrograms[0]);
        glDeleteProgram(itsPrograms[1]);
    }

    void draw(unsigned int aWidth, unsigned int aHeight) const
    {
        glClearColor(0, 0, 0, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindTexture(GL_TEXTURE_2D, itsGraphics->itsHueTexture);
        for (int theSlot = 0; theSlot < 5; theSlot++) {
            if (itsInstances[theSlot] == 0)
                continue;
            glUseProgram(itsPrograms[theSlot == 2 ? 1 : 0]);
            glBindVertexArray(itsVertexArrays[theSlot]);
            switch (theSlot) {
                case 0:
                    glDrawElementsInstanced(GL_TRIANGLES, 1536, GL_UNSIGNED_SHORT,
                        (const void *)(uintptr_t)1008, itsInstances[theSlot]);
                    break;
                case 1:
                case 2:
                    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 130, itsInstances[theSlot]);
                    break;
                case 3:
                    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, itsInstances[theSlot]);
                    break;
                case 4:
                    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 10, itsInstances[theSlot]);
                    break;
            }
        }
        glBindVertexArray(0);
    }

    size_t recordedDraws() const { return itsDrawCount; }

private:
    static constexpr int kFloatsPerInstance = 16 + 4 * 3 + 2;

    static GLuint MakeProgram(const char *aPrefix)
    {
        GLuint theVertex = Compile(GL_VERTEX_SHADER, "#version 150\n", kFloorVertexShader);
        GLuint theFragment = Compile(GL_FRAGMENT_SHADER, aPrefix, kFloorFragmentShader);
        GLuint theProgram = glCreateProgram();
        glAttachShader(theProgram, theVertex);
        glAttachShader(theProgram, theFragment);
        const char *const theAttributes[] = {"atrPosition", "atrNormal", "atrWeight", "insMVP",
            nullptr, nullptr, nullptr, "insScale", "insDiffuse", "insSpecular", "insColor",
            "insHues"};
        for (GLuint i = 0; i < 12; i++)
            if (theAttributes[i])
                glBindAttribLocation(theProgram, i, theAttributes[i]);
        glLinkProgram(theProgram);
        glDeleteShader(theVertex);
        glDeleteShader(theFragment);
        return theProgram;
    }

    void MakeVertexArray(int aSlot)
    {
        const GraphicsDataGL *g = itsGraphics;
        glGenVertexArrays(1, &itsVertexArrays[aSlot]);
        glBindVertexArray(itsVertexArrays[aSlot]);
        // The game's own mesh buffers, in the game's layouts.
        const MeshBuffersGL &b = g->itsVertexBuffers;
        const GLuint theMeshBuffers[5] = {b.itsBall, b.itsTube, b.itsTube, b.itsSquare, b.itsGoal};
        glBindBuffer(GL_ARRAY_BUFFER, theMeshBuffers[aSlot]);
        if (aSlot == 0) {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->itsIndexBuffers.itsBall);
        } else if (aSlot <= 2) {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (const void *)16);
            if (aSlot == 2) {
                glEnableVertexAttribArray(2);
                glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 32, (const void *)28);
            }
        } else {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, (const void *)12);
        }
        glBindBuffer(GL_ARRAY_BUFFER, itsInstanceBuffers[aSlot]);
        const GLsizei theStride = kFloatsPerInstance * sizeof(float);
        for (GLuint i = 0; i < 4; i++) {
            glEnableVertexAttribArray(3 + i);
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, theStride,
                (const void *)(uintptr_t)(4 * i * sizeof(float)));
            glVertexAttribDivisor(3 + i, 1);
        }
        for (GLuint i = 0; i < 5; i++) {
            glEnableVertexAttribArray(7 + i);
            glVertexAttribPointer(7 + i, i < 4 ? 3 : 2, GL_FLOAT, GL_FALSE, theStride,
                (const void *)(uintptr_t)((16 + 3 * i) * sizeof(float)));
            glVertexAttribDivisor(7 + i, 1);
        }
    }

    const GraphicsDataGL *itsGraphics;
    GLuint itsPrograms[2] = {};  // without and with the hue texture
    GLuint itsVertexArrays[5] = {};
    GLuint itsInstanceBuffers[5] = {};
    GLsizei itsInstances[5] = {};
    size_t itsDrawCount = 0;
};

// Mean of the per-channel differences between two pictures, 0 to 255.
double MeanDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    double theSum = 0;
    for (size_t i = 0; i < a.size(); i++)
        theSum += std::abs((int)a[i] - (int)b[i]);
    return theSum / (double)a.size();
}

// ---- Benchmarks ----

void BM_RenderFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    for (auto _ : aState) {
        RenderFrame(md, SceneGraphics(md), W, W);
        theTarget.present();
    }
    aState.counters["fps"] =
        benchmark::Counter((double)aState.iterations(), benchmark::Counter::kIsRate);
}
// Maze sizes 2 to 4 at 1024 × 1024 and 2048 × 2048 device pixels.
BENCHMARK(BM_RenderFrame)
    ->ArgsProduct({{2, 3, 4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FloorFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    Floor theFloor(md, W, W);

    // The floor is only fair if it draws the same picture.
    RenderFrame(md, SceneGraphics(md), W, W);
    theTarget.present();
    const std::vector<uint8_t> theGame = theTarget.read();
    theFloor.draw(W, W);
    theTarget.present();
    aState.counters["mean_diff_vs_game"] = MeanDifference(theGame, theTarget.read());
    aState.counters["game_draw_calls"] = (double)theFloor.recordedDraws();

    for (auto _ : aState) {
        theFloor.draw(W, W);
        theTarget.present();
    }
    aState.counters["fps"] =
        benchmark::Counter((double)aState.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorFrame)
    ->ArgsProduct({{2, 3, 4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// RenderFrame beside the floor; "game_vs_floor" is the ratio of their frame times.
void BM_GameBesideFloor(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    Floor theFloor(md, W, W);
    RenderFrame(md, SceneGraphics(md), W, W);
    theTarget.present();
    theFloor.draw(W, W);
    theTarget.present();

    const std::pair<double, double> theSeconds = TimeInTurn(
        aState,
        [&] {
            return TimeFrame([&] {
                RenderFrame(md, SceneGraphics(md), W, W);
                theTarget.present();
            });
        },
        [&] {
            return TimeFrame([&] {
                theFloor.draw(W, W);
                theTarget.present();
            });
        });
    aState.counters["game_vs_floor"] = theSeconds.first / theSeconds.second;
}
BENCHMARK(BM_GameBesideFloor)
    ->ArgsProduct({{2, 3, 4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The window's frame while the maze spins, beside the floor at full detail:
// RenderWindowFrame draws onto a single-sampled window (as the view's surface
// is now) and is handed the time its previous frame took, so it picks its
// detail as in the window; the floor draws the full picture onto the 4×
// screen as before. "floor_vs_game" is how many game frames fit in one of
// the floor's. Counters as in BM_GameBesideFloor; "light" is the share of
// the game's timed frames that were drawn light.
void BM_SpinningBesideFloor(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    Floor theFloor(md, W, W);
    ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)W);
    const Isometry theOrientation = md->itsOrientation;
    const Vector3 theSpin = md->itsAngularVelocity;
    md->itsAngularVelocity = {0.05, 0.08, 0.03};

    double theLastFrame = 0.0;
    auto theGameFrame = [&] {
        theLastFrame = TimeFrame([&] {
            SimulationUpdate(md, 1.0 / 60.0);
            glBindFramebuffer(GL_FRAMEBUFFER, theWindow.name());
            RenderWindowFrame(md, SceneGraphics(md), W, W, theLastFrame, 60.0, true);
            glFinish();
        });
        return theLastFrame;
    };
    // The first full frames tell the choice how fast this renderer is.
    for (int i = 0; i < 4; i++)
        theGameFrame();

    double theLightFrames = 0.0;
    const std::pair<double, double> theSeconds = TimeInTurn(
        aState,
        [&] {
            const double theFrame = theGameFrame();
            theLightFrames +=
                GetLastWindowFrameKind(SceneGraphics(md)) == FrameKindLight ? 1.0 : 0.0;
            return theFrame;
        },
        [&] {
            return TimeFrame([&] {
                theTarget.bind();
                theFloor.draw(W, W);
                theTarget.present();
            });
        });
    aState.counters["floor_vs_game"] = theSeconds.second / theSeconds.first;
    aState.counters["light"] = theLightFrames / (double)aState.iterations();
    md->itsAngularVelocity = theSpin;
    md->itsOrientation = theOrientation;
    md->itsRedrawNeeded = false;
    theTarget.bind();
}
BENCHMARK(BM_SpinningBesideFloor)
    ->ArgsProduct({{4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A pulse frame of the first maze's ball on a still maze: RenderWindowFrame
// over the picture it keeps, onto the single-sampled window, and glFinish.
void BM_PulseFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)W);
    const Vector3 theSpin = md->itsAngularVelocity;
    md->itsAngularVelocity = {0.0, 0.0, 0.0};
    md->itsSimulation = SimulationPulseSlider;
    md->itsSimulationElapsedTime = 0.0;
    RenderWindowFrame(md, SceneGraphics(md), W, W, 0.0, 60.0, true);
    glFinish();
    double thePulseFrames = 0.0;
    for (auto _ : aState) {
        SimulationUpdate(md, 1.0 / 60.0);
        RenderWindowFrame(md, SceneGraphics(md), W, W, 0.0, 60.0, true);
        glFinish();
        thePulseFrames += GetLastWindowFrameKind(SceneGraphics(md)) == FrameKindPulse ? 1.0 : 0.0;
    }
    aState.counters["pulse"] = thePulseFrames / (double)aState.iterations();
    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0.0;
    md->itsAngularVelocity = theSpin;
}
BENCHMARK(BM_PulseFrame)->ArgsProduct({{4}, {1024}})->Unit(benchmark::kMillisecond);

// RenderFrame with every GL entry point it calls replaced by an empty stub:
// what remains is the game's own work (matrices, uniform values, loops).
void BM_RenderFrameOwnWork(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0);
    ModelData *md = Scene(n);
    StubbedGL theStubs;
    for (auto _ : aState)
        benchmark::DoNotOptimize(RenderFrame(md, SceneGraphics(md), 1024, 1024));
}
BENCHMARK(BM_RenderFrameOwnWork)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// RenderFrame with only the clear and the draws taken out: the game's own
// work plus what the driver spends on its uniform and state calls, without
// the vertex and pixel work that every renderer of this picture pays.
void BM_RenderFrameStateCalls(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0);
    ModelData *md = Scene(n);
    ScreenTarget theTarget(1024, 1024);
    StubbedDraws theStubs;
    for (auto _ : aState)
        benchmark::DoNotOptimize(RenderFrame(md, SceneGraphics(md), 1024, 1024));
}
BENCHMARK(BM_RenderFrameStateCalls)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// The calling thread's share of a real frame, without waiting for the
// rasterizer: the game's work plus the driver's front end.
void BM_RenderFrameSubmit(benchmark::State &aState)
{
    ModelData *md = Scene(4);
    ScreenTarget theTarget(1024, 1024);
    for (auto _ : aState) {
        RenderFrame(md, SceneGraphics(md), 1024, 1024);
        aState.PauseTiming();
        theTarget.present();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_RenderFrameSubmit)->Unit(benchmark::kMillisecond);

double PeakMemoryMiB()
{
    struct rusage theUsage;
    getrusage(RUSAGE_SELF, &theUsage);
    return (double)theUsage.ru_maxrss / 1024.0;
}

// The resident memory now, in MiB.
double ResidentMemoryMiB()
{
    long thePages = 0, theResident = 0;
    FILE *theFile = std::fopen("/proc/self/statm", "r");
    if (theFile != nullptr) {
        if (std::fscanf(theFile, "%ld %ld", &thePages, &theResident) != 2)
            theResident = 0;
        std::fclose(theFile);
    }
    return (double)theResident * (double)sysconf(_SC_PAGESIZE) / 1048576.0;
}

// What Copy and Save do for a 4096 × 4096 picture: multisampled off-screen
// frame (in strips), each strip read back top row first and compressed to
// LZW TIFF while the next is drawn. The peak above the state before it is
// what a capture adds to the running game.
void BM_Capture4096WithTIFF(benchmark::State &aState)
{
    ModelData *md = Scene(4);
    const uint32_t W = 4096, H = 4096;
    size_t theTIFFBytes = 0;
    const double theResidentBefore = ResidentMemoryMiB();
    for (auto _ : aState) {
        // Left uninitialised, as the view's bitmap is.
        std::unique_ptr<uint8_t[]> thePixels(new uint8_t[(size_t)W * H * 4]);
        AdviseHugePages(thePixels.get(), (size_t)W * H * 4);
        TIFFEncoding theEncoding(thePixels.get(), W, H);
        ImageRows theOrder;
        theOrder.itsTopRowFirst = true;
        theOrder.itsRowsRead = [&theEncoding](uint32_t aFirstRow, uint32_t aRowCount) {
            theEncoding.rowsAreFinal(aFirstRow, aRowCount);
        };
        ErrorText theError =
            RenderFrameToBuffer(md, SceneGraphics(md), true, W, H, thePixels.get(), theOrder);
        std::vector<uint8_t> theTIFF;
        if (theError != nullptr || !theEncoding.finish(&theTIFF)) {
            aState.SkipWithError("capture failed");
            break;
        }
        theTIFFBytes = theTIFF.size();
    }
    aState.counters["tiff_MiB"] = (double)theTIFFBytes / 1048576.0;
    aState.counters["peak_rss_MiB"] = PeakMemoryMiB();
    aState.counters["peak_above_start_MiB"] = PeakMemoryMiB() - theResidentBefore;
}
BENCHMARK(BM_Capture4096WithTIFF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EncodeTIFF4096(benchmark::State &aState)
{
    ModelData *md = Scene(4);
    const uint32_t W = 4096, H = 4096;
    std::vector<uint8_t> thePixels((size_t)W * H * 4);
    RenderFrameToBuffer(md, SceneGraphics(md), true, W, H, thePixels.data());
    for (auto _ : aState) {
        std::vector<uint8_t> theTIFF;
        EncodeTIFF(thePixels.data(), W, H, &theTIFF);
        benchmark::DoNotOptimize(theTIFF.data());
    }
}
BENCHMARK(BM_EncodeTIFF4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
