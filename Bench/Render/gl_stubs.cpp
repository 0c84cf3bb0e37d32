// SPDX-License-Identifier: GPL-3.0-or-later
// GL entry points replaced for a while: stubs that record what RenderFrame
// draws (for the floor) or that take the driver out (for the game's own work).
#include "RenderBench.h"

#include "KesmorRender.h"

#include <cstring>
#include <utility>

namespace RenderBench {
namespace {

// Points libepoxy's GL entry points at stubs and puts them back when a guard object dies. While
// RecordDraws runs, the uniform, program and vertex array stubs keep the latest state in
// gRecorder, and each draw stub appends a copy of it to a list; otherwise the draws leave no
// record. The entry points and gRecorder are global, so other GL code running meanwhile meets the
// stubs too, and overlapping guards must end in reverse order.
enum UniformSlot {
    // Starts at 1 so that each value is also the index of its name in StubGetUniformLocation.
    SlotMV = 1,
    SlotMVP,
    SlotDiffuse,
    SlotSpecular,
    SlotScale,
    SlotColor,
    SlotHueA,
    SlotHueB
};

// itsCurrent is not cleared between draws, so a uniform set once holds for later draws, much as GL
// keeps it.
struct Recorder {
    bool itsRecording = false;
    const GraphicsDataGL *itsGraphics = nullptr;
    GLuint itsProgram = 0, itsVertexArray = 0;
    RecordedDraw itsCurrent = {};
    std::vector<RecordedDraw> itsDraws;
} gRecorder;

GLint StubGetUniformLocation(GLuint, const GLchar *aName)
{
    // Any location will do when not recording, since the uniform stubs then ignore it.
    if (!gRecorder.itsRecording)
        return 0;
    static const char *const theNames[] = {nullptr, "uniModelViewMatrix",
        "uniModelViewProjectionMatrix", "uniDiffuseEvaluator", "uniSpecularEvaluator",
        "uniScaleFactors", "uniColor", "uniHueA", "uniHueB"};
    for (GLint i = 1; i < 9; i++)
        if (std::strcmp(aName, theNames[i]) == 0)
            return i;
    // GL's own answer for a name it does not know; the uniform stubs match it to no slot and drop
    // the value.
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
    // The two hue slots are neighbours, so the difference is 0 for the first hue and 1 for the
    // second.
    if (gRecorder.itsRecording && (aLocation == SlotHueA || aLocation == SlotHueB))
        gRecorder.itsCurrent.itsHues[aLocation - SlotHueA] = aValue;
}

void StubUniformMatrix4fv(GLint aLocation, GLsizei, GLboolean, const GLfloat *aValue)
{
    // The model-view matrix is let go, because the floor's vertex shader needs only the combined
    // one.
    if (gRecorder.itsRecording && aLocation == SlotMVP)
        std::memcpy(gRecorder.itsCurrent.itsMVP, aValue, sizeof gRecorder.itsCurrent.itsMVP);
}

void StubUseProgram(GLuint aProgram)
{
    // Kept even when not recording, but only RecordDraw reads it.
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
    // A copy, so uniforms set for the next draw leave this one alone.
    RecordedDraw theDraw = gRecorder.itsCurrent;
    // Stays −1 if the bound array is none of the five, and the floor then puts the draw in no
    // instance buffer.
    theDraw.itsVertexArraySlot = -1;
    const VertexArraysGL &a = gRecorder.itsGraphics->itsVertexArrays;
    // This order defines the slot numbers that Floor uses for its meshes, programs and draw calls.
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
    // Answers as a complete framebuffer would, so a caller that checks the status carries on.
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

// Saving as void * lets entry points of different types share one array. Entry and stub must
// deduce the same F, so a stub with the wrong signature does not compile.
template <typename F> void Swap(F &anEntry, F aStub, void *&aSaved)
{
    aSaved = reinterpret_cast<void *>(anEntry);
    anEntry = aStub;
}

// F comes from the entry point, so the cast is right only if aSaved was stored from that same
// entry.
template <typename F> void Restore(F &anEntry, void *aSaved)
{
    anEntry = reinterpret_cast<F>(aSaved);
}

}  // namespace

std::vector<RecordedDraw> RecordDraws(ModelData *md, unsigned int aWidth, unsigned int aHeight)
{
    // Drops the draws and state of any earlier recording.
    gRecorder = Recorder {};
    gRecorder.itsGraphics = SceneGraphics(md);
    gRecorder.itsRecording = true;
    {
        // The programs' uniforms are looked up at link, so the recorder
        // hands out its own slots in their place while it records.
        GraphicsDataGL *g = SceneGraphics(md);
        const UniformLocationsGL theLinked[2] = {g->itsColorUniforms, g->itsHueBlendUniforms};
        // The list is positional, so the enum's values must follow the member order of
        // UniformLocationsGL.
        g->itsColorUniforms = g->itsHueBlendUniforms = {
            SlotMV, SlotMVP, SlotDiffuse, SlotSpecular, SlotScale, SlotColor, SlotHueA, SlotHueB};
        // Lives to the end of the block, so the real entry points are back before the function
        // returns.
        StubbedGL theStubs;
        RenderFrame(md, SceneGraphics(md), aWidth, aHeight);
        // Without putting the linked locations back, later real frames would send their uniforms
        // to the recorder's slot numbers.
        g->itsColorUniforms = theLinked[0];
        g->itsHueBlendUniforms = theLinked[1];
    }
    gRecorder.itsRecording = false;
    // The list is a member of a global, so it would be copied without the move; the next call
    // resets the recorder anyway.
    return std::move(gRecorder.itsDraws);
}

StubbedGL::StubbedGL()
{
    // Each index must match the one in the destructor. An entry point missing from this list still
    // reaches the driver, so a new call in RenderFrame needs a stub, a line in both places and
    // room in itsSaved.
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

StubbedGL::~StubbedGL()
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

// State and uniform calls still go to the driver. The draw stubs are the recording ones, but
// RecordDraw returns at once when nothing is being recorded.
StubbedDraws::StubbedDraws()
    : itsDrawArrays(epoxy_glDrawArrays)
    , itsDrawElements(epoxy_glDrawElements)
    , itsClear(epoxy_glClear)
{
    epoxy_glDrawArrays = StubDrawArrays;
    epoxy_glDrawElements = StubDrawElements;
    epoxy_glClear = StubClear;
}

StubbedDraws::~StubbedDraws()
{
    epoxy_glDrawArrays = itsDrawArrays;
    epoxy_glDrawElements = itsDrawElements;
    epoxy_glClear = itsClear;
}

}  // namespace RenderBench
