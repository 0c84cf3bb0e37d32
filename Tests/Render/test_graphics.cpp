// SPDX-License-Identifier: GPL-3.0-or-later
// The staged set-up of the game's GL objects on a real headless context:
// what each stage makes, what a second call leaves alone, and each failure.
#include "GLTest.h"
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorSimulation.h"
#include "TarvexGL.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test its own model and an empty set of GL objects. TearDown also runs after a set-up
// that failed halfway or was already shut down, so ShutDownGraphics has to cope with both. It puts
// the version string's source back as well, or a fake version would carry over into the next test.
class GraphicsTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        md.reset(new ModelData);
        SetUpModelData(md.get());
    }
    void TearDown() override
    {
        ShutDownGraphics(gl.get());
        SetGLStringSource(nullptr);
    }
    std::unique_ptr<ModelData> md;
    std::unique_ptr<GraphicsDataGL> gl = std::make_unique<GraphicsDataGL>();  // beside the context
};

// A copy of the shipped shaders that a test may break, used as the resource
// directory while it lives.
class ShaderFolder {
public:
    ShaderFolder()
    {
        // The value is copied into a string before setenv replaces the variable, because the
        // pointer from getenv may not outlive that change.
        const char *theShipped = std::getenv("KESMOR_RESOURCE_DIR");
        itsOldDirectory = theShipped ? theShipped : "";
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char theTemplate[] = "/tmp/kesmor-shaders-XXXXXX";
        itsDirectory = mkdtemp(theTemplate);
        fs::create_directory(itsDirectory / "Shaders");
        fs::copy(fs::path(itsOldDirectory) / "Shaders", itsDirectory / "Shaders");
        setenv("KESMOR_RESOURCE_DIR", itsDirectory.c_str(), 1);
    }
    ~ShaderFolder()
    {
        setenv("KESMOR_RESOURCE_DIR", itsOldDirectory.c_str(), 1);
        fs::remove_all(itsDirectory);
    }
    // Opening the stream truncates the file, so the text replaces the shipped shader completely,
    // and an empty text leaves a file of 0 bytes. The temporary stream is closed at the end of the
    // statement, so the next set-up reads the finished file.
    void write(const char *aName, const std::string &aText)
    {
        std::ofstream(itsDirectory / "Shaders" / aName, std::ios::binary) << aText;
    }
    void remove(const char *aName) { fs::remove(itsDirectory / "Shaders" / aName); }

private:
    std::string itsOldDirectory;
    fs::path itsDirectory;
};

// A null error means success. It becomes a visible text because a u16string must not be built from
// a null pointer, and so that a failed comparison prints the actual message.
std::u16string Text(ErrorText anError)
{
    return anError ? std::u16string(anError) : std::u16string(u"(null)");
}

// Makes a compiler or linker log searchable and printable as plain chars. Characters beyond ASCII
// become '?', and a null error gives an empty string, in which the searches for a word then fail.
std::string Narrow(ErrorText anError)
{
    std::string theText;
    for (const Char16 *p = anError; p && *p; p++)
        theText += *p < 128 ? (char)*p : '?';
    return theText;
}

// Returns -1 if the query writes nothing. The element buffer binding belongs to the bound vertex
// array, so call this with none bound; otherwise the final unbinding would detach that array's
// index buffer.
GLint BufferSize(GLuint aBuffer, GLenum aTarget)
{
    GLint theSize = -1;
    glBindBuffer(aTarget, aBuffer);
    glGetBufferParameteriv(aTarget, GL_BUFFER_SIZE, &theSize);
    glBindBuffer(aTarget, 0);
    return theSize;
}

// The capabilities are left to the caller because they differ by failure: a refused version leaves
// them unset, while a broken shader comes after they are ready.
void ExpectNothingBeyondCapabilities(const GraphicsDataGL &g)
{
    EXPECT_FALSE(g.itsProgramsReady);
    EXPECT_FALSE(g.itsTextureReady);
    EXPECT_FALSE(g.itsBuffersReady);
    EXPECT_FALSE(g.itsVertexArraysReady);
    EXPECT_EQ(g.itsHueBlendProgram, 0u);
    EXPECT_EQ(g.itsColorProgram, 0u);
    EXPECT_EQ(g.itsHueTexture, 0u);
    for (const MeshBuffersGL &b : {g.itsVertexBuffers, g.itsIndexBuffers})
        for (GLuint theName : {b.itsBall, b.itsTube, b.itsSquare, b.itsGoal})
            EXPECT_EQ(theName, 0u);
    const VertexArraysGL &a = g.itsVertexArrays;
    for (GLuint theName : {a.itsBall, a.itsTube, a.itsTubeWithWeights, a.itsSquare, a.itsGoal})
        EXPECT_EQ(theName, 0u);
}

TEST_F(GraphicsTest, EveryStageMakesItsObjects)
{
    ASSERT_EQ(Text(SetUpGraphicsAsNeeded(md.get(), gl.get())), u"(null)");
    const GraphicsDataGL &g = *gl;
    EXPECT_TRUE(g.itsCapabilitiesReady && g.itsProgramsReady && g.itsTextureReady
        && g.itsBuffersReady && g.itsVertexArraysReady);
    EXPECT_TRUE(g.itsCapabilities.itsMultisamplingAvailable);

    // Programs, with the attribute table's locations.
    ASSERT_TRUE(glIsProgram(g.itsHueBlendProgram));
    ASSERT_TRUE(glIsProgram(g.itsColorProgram));
    // The vertex arrays record their attributes under these numbers and not under names, so both
    // programs must agree on 0 and 1 for one array to serve either of them.
    EXPECT_EQ(glGetAttribLocation(g.itsHueBlendProgram, "atrPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(g.itsHueBlendProgram, "atrNormal"), 1);
    EXPECT_EQ(glGetAttribLocation(g.itsHueBlendProgram, "atrWeight"), 2);
    EXPECT_EQ(glGetAttribLocation(g.itsColorProgram, "atrPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(g.itsColorProgram, "atrNormal"), 1);
    // The location is -1 for a name the linked program does not use, so these checks also catch a
    // uniform that the compiler has dropped.
    for (const char *theName : {"uniModelViewProjectionMatrix", "uniScaleFactors",
             "uniDiffuseEvaluator", "uniSpecularEvaluator"}) {
        EXPECT_GE(glGetUniformLocation(g.itsHueBlendProgram, theName), 0) << theName;
        EXPECT_GE(glGetUniformLocation(g.itsColorProgram, theName), 0) << theName;
    }
    EXPECT_GE(glGetUniformLocation(g.itsColorProgram, "uniColor"), 0);
    EXPECT_GE(glGetUniformLocation(g.itsHueBlendProgram, "uniHueA"), 0);
    EXPECT_GE(glGetUniformLocation(g.itsHueBlendProgram, "uniHueB"), 0);

    // The hue texture as the GL holds it.
    uint8_t theTexels[256 * 4] = {};
    glBindTexture(GL_TEXTURE_2D, g.itsHueTexture);
    GLint theWidth = 0, theWrap = 0, theMinFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &theWidth);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &theWrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &theMinFilter);
    // theTexels holds one row of 256 texels at 4 bytes each, which is the size level 0 must have
    // for this read.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, theTexels);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(theWidth, 256);
    EXPECT_EQ(theWrap, GL_REPEAT);
    EXPECT_EQ(theMinFilter, GL_LINEAR_MIPMAP_LINEAR);
    const uint8_t theTexel32[4] = {232, 168, 0, 255}, theTexel192[4] = {112, 0, 240, 255};
    for (int c = 0; c < 4; c++) {
        // Texel i starts at byte 4 * i, so texel 32 is at byte 128 and texel 192 at byte 768.
        EXPECT_EQ(theTexels[4 * 32 + c], theTexel32[c]);
        EXPECT_EQ(theTexels[4 * 192 + c], theTexel192[c]);
    }

    // The buffers of the ball, tube, square and goal.
    const MeshBuffersGL &v = g.itsVertexBuffers;
    // Divided by the strides in the table below, the vertex buffers hold 4128 / 16 = 258 ball
    // vertices, 4160 / 32 = 130 for the tube, 96 / 24 = 4 for the square and 240 / 24 = 10 for the
    // goal.
    EXPECT_EQ(BufferSize(v.itsBall, GL_ARRAY_BUFFER), 4128);
    EXPECT_EQ(BufferSize(g.itsIndexBuffers.itsBall, GL_ELEMENT_ARRAY_BUFFER), 4080);
    EXPECT_EQ(BufferSize(v.itsTube, GL_ARRAY_BUFFER), 4160);
    EXPECT_EQ(BufferSize(v.itsSquare, GL_ARRAY_BUFFER), 96);
    EXPECT_EQ(BufferSize(v.itsGoal, GL_ARRAY_BUFFER), 240);

    // Vertex arrays: which buffers and attributes each one recorded.
    struct {
        int itsSlot;
        GLuint itsVertexArray, itsArrayBuffer, itsElementBuffer;
        bool itsWeights;
        // The ball's normal offset is 0 because its normals are read from the same bytes as its
        // positions. The square and goal put the normal after three position floats, 3 * 4 = 12
        // bytes in.
        GLint itsPositionSize, itsStride, itsNormalOffset;
    } const theArrays[] = {
        {0, g.itsVertexArrays.itsBall, v.itsBall, g.itsIndexBuffers.itsBall, false, 4, 16, 0},
        {1, g.itsVertexArrays.itsTube, v.itsTube, 0, false, 4, 32, 16},
        {2, g.itsVertexArrays.itsTubeWithWeights, v.itsTube, 0, true, 4, 32, 16},
        {3, g.itsVertexArrays.itsSquare, v.itsSquare, 0, false, 3, 24, 12},
        {4, g.itsVertexArrays.itsGoal, v.itsGoal, 0, false, 3, 24, 12},
    };
    for (const auto &a : theArrays) {
        glBindVertexArray(a.itsVertexArray);
        GLint theValue = -1;
        // The element buffer is part of the vertex array's state, but the GL_ARRAY_BUFFER binding
        // is not. That is why the vertex buffer is asked for per attribute further down. An
        // expected 0 means the array has no index buffer.
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &theValue);
        EXPECT_EQ((GLuint)theValue, a.itsElementBuffer) << a.itsSlot;
        for (GLuint theAttribute = 0; theAttribute < 3; theAttribute++) {
            glGetVertexAttribiv(theAttribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &theValue);
            // Position and normal are on in every array, the weight only in the second tube array.
            // The two tube arrays share one buffer and differ in nothing else checked here.
            EXPECT_EQ(theValue != 0, theAttribute < 2 || a.itsWeights) << a.itsSlot;
            if (theValue) {
                glGetVertexAttribiv(theAttribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &theValue);
                EXPECT_EQ((GLuint)theValue, a.itsArrayBuffer) << a.itsSlot;
                glGetVertexAttribiv(theAttribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &theValue);
                EXPECT_EQ(theValue, a.itsStride) << a.itsSlot;
            }
        }
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &theValue);
        EXPECT_EQ(theValue, a.itsPositionSize);
        void *theOffset = nullptr;
        // With a buffer attached, the attribute's pointer is a byte offset into that buffer, so it
        // is cast to a number and not followed.
        glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &theOffset);
        EXPECT_EQ((GLint)(uintptr_t)theOffset, a.itsNormalOffset) << a.itsSlot;
        if (a.itsWeights) {
            glGetVertexAttribPointerv(2, GL_VERTEX_ATTRIB_ARRAY_POINTER, &theOffset);
            // The tube's normal starts at 16 and takes 3 floats, so the weight follows at 16 + 12
            // = 28 and ends at the stride of 32.
            EXPECT_EQ((uintptr_t)theOffset, 28u);
        }
    }
    glBindVertexArray(0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GraphicsTest, ASecondCallCreatesNothing)
{
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    const GraphicsDataGL theFirst = *gl;
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    // Comparing the whole structure covers the flags and every GL name at once, including any
    // field added to it later.
    EXPECT_EQ(std::memcmp(&theFirst, gl.get(), sizeof theFirst), 0);
    // No name was handed out meanwhile: the next one is fresh.
    GLuint theProbe = 0;
    // glGenBuffers returns names that are not in use, so a recorded buffer that had been deleted
    // meanwhile could turn up here.
    glGenBuffers(1, &theProbe);
    const MeshBuffersGL &b = theFirst.itsVertexBuffers;
    for (GLuint theName : {b.itsBall, b.itsTube, b.itsSquare, b.itsGoal})
        EXPECT_NE(theProbe, theName);
    glDeleteBuffers(1, &theProbe);
}

TEST_F(GraphicsTest, NewBuffersBringNewVertexArraysButKeepTheRest)
{
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    const GLuint thePrograms[2] = {gl->itsHueBlendProgram, gl->itsColorProgram};
    const GLuint theTexture = gl->itsHueTexture;
    // Only the buffers are marked as missing, while the arrays still claim to be ready. The set-up
    // must therefore remake the arrays on its own account when it makes new buffers; otherwise
    // they would go on referring to the deleted ones.
    gl->itsBuffersReady = false;
    gl->itsVertexArraysReady = true;
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    EXPECT_TRUE(gl->itsVertexArraysReady);
    EXPECT_EQ(gl->itsHueBlendProgram, thePrograms[0]);
    EXPECT_EQ(gl->itsColorProgram, thePrograms[1]);
    EXPECT_EQ(gl->itsHueTexture, theTexture);
    // The arrays must refer to the new ball buffer, not the deleted one.
    GLint theBound = 0;
    glBindVertexArray(gl->itsVertexArrays.itsBall);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &theBound);
    glBindVertexArray(0);
    EXPECT_EQ((GLuint)theBound, gl->itsVertexBuffers.itsBall);
    EXPECT_TRUE(glIsBuffer(gl->itsVertexBuffers.itsBall));
}

// The string source receives nothing but the GLenum, so the text to return reaches it through this
// global. Set it before each set-up that uses the fake source.
const char *gFakeVersion = nullptr;
const char *FakeVersionString(GLenum)
{
    return gFakeVersion;
}

// Only a first frame with nothing to draw waits for the set-up, and it asks
// for the frame that makes it; a maze, or a set-up already made, never waits.
TEST_F(GraphicsTest, OnlyAFirstFrameWithoutAMazeDefersTheSetUpAndAsksForTheNext)
{
    // Cleared first, so that finding it true afterwards shows that CanDeferGraphicsSetUp itself
    // asked for the next frame. SimulationWantsUpdates then has to report that request, or the
    // deferred set-up might never get its frame.
    md->itsRedrawNeeded = false;
    EXPECT_TRUE(CanDeferGraphicsSetUp(md.get(), gl.get()));
    EXPECT_TRUE(md->itsRedrawNeeded);
    EXPECT_TRUE(SimulationWantsUpdates(md.get()));

    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    md->itsRedrawNeeded = false;
    EXPECT_FALSE(CanDeferGraphicsSetUp(md.get(), gl.get()));
    EXPECT_FALSE(md->itsRedrawNeeded);
    // Back to no set-up at all, so that the maze made next is the only reason left for not
    // deferring.
    ShutDownGraphics(gl.get());

    ResetMaze(md.get(), 2);
    md->itsRedrawNeeded = false;
    EXPECT_FALSE(CanDeferGraphicsSetUp(md.get(), gl.get()));
    EXPECT_FALSE(md->itsRedrawNeeded);
}

TEST_F(GraphicsTest, VersionCheckRefusesAnythingBelow33)
{
    SetGLStringSource(FakeVersionString);
    // Just below the limit, no number at all, an old version with a vendor's suffix, no text, and
    // a major version without a minor one: each must count as below 3.3.
    for (const char *theVersion : {"3.2", "abc", "2.1 Mesa", "", "3"}) {
        gFakeVersion = theVersion;
        EXPECT_EQ(Text(SetUpGraphicsAsNeeded(md.get(), gl.get())),
            u"OpenGL 3.3 not found.  (This should never happen on Mac OS X 10.9 or later.)")
            << theVersion;
        EXPECT_FALSE(gl->itsCapabilitiesReady);
        EXPECT_FALSE(gl->itsCapabilities.itsMultisamplingAvailable);
        ExpectNothingBeyondCapabilities(*gl);
    }
    for (const char *theVersion : {"3.3", "4.1 Mesa", "4.6.0 NVIDIA"}) {
        gFakeVersion = theVersion;
        // Only the version text is faked; the objects are still made on the real context, and a
        // suffix after the number must not matter.
        EXPECT_EQ(Text(SetUpGraphicsAsNeeded(md.get(), gl.get())), u"(null)") << theVersion;
        EXPECT_TRUE(gl->itsVertexArraysReady);
        // Without this the next version in the list would meet a set-up that is already complete.
        ShutDownGraphics(gl.get());
    }
}

TEST_F(GraphicsTest, CompilerLogOfABrokenVertexShader)
{
    // Must exist before the set-up runs, since its constructor redirects the resource directory to
    // the copy that the test breaks.
    ShaderFolder theFolder;
    theFolder.write(
        "Kesmor-HueBlend.vs", "in vec4 atrPosition;\nvoid main() { gl_Position = ; }\n");
    ErrorText theError = SetUpGraphicsAsNeeded(md.get(), gl.get());
    ASSERT_NE(theError, nullptr);
    const std::string theLog = Narrow(theError);
    EXPECT_NE(theLog.find("error"), std::string::npos) << theLog;
    // The body follows the two prefix lines: its second line is line 4.
    EXPECT_NE(theLog.find(":4("), std::string::npos) << theLog;
    // The version check had passed before the shader failed, so the capabilities stay ready while
    // the stages after them leave nothing behind.
    EXPECT_TRUE(gl->itsCapabilitiesReady);
    ExpectNothingBeyondCapabilities(*gl);
}

TEST_F(GraphicsTest, CompilerLogOfABrokenFragmentShaderAndTheLinkerLog)
{
    ShaderFolder theFolder;
    // The missing semicolon after vec4(1.0) is the syntax error that the log has to report.
    theFolder.write("Kesmor-Color.fs", "void main() { gl_FragColor = vec4(1.0) }\n");
    std::string theLog = Narrow(SetUpGraphicsAsNeeded(md.get(), gl.get()));
    EXPECT_NE(theLog.find("error"), std::string::npos) << theLog;
    EXPECT_EQ(gl->itsColorProgram, 0u);
    EXPECT_FALSE(gl->itsProgramsReady);

    // Compiles, but has nothing for the linker to start from.
    theFolder.write("Kesmor-Color.fs", "void notMain() { gl_FragColor = vec4(1.0); }\n");
    // No shutdown is needed between attempts: itsProgramsReady stayed false, so the call tries the
    // programs again and reads the changed file.
    theLog = Narrow(SetUpGraphicsAsNeeded(md.get(), gl.get()));
    // The search is case-sensitive, so the "Main" in notMain cannot satisfy it; the linker has to
    // name the missing main itself.
    EXPECT_NE(theLog.find("main"), std::string::npos) << theLog;
    EXPECT_EQ(gl->itsColorProgram, 0u);
    EXPECT_FALSE(gl->itsProgramsReady);

    // Mended, the next call makes both programs.
    theFolder.write("Kesmor-Color.fs", "void main() { gl_FragColor = vec4(1.0); }\n");
    EXPECT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    EXPECT_TRUE(gl->itsProgramsReady);
}

TEST_F(GraphicsTest, MissingOrEmptyShaderFilesPassOnTheReadersMessage)
{
    ShaderFolder theFolder;
    theFolder.remove("Kesmor-Color.fs");
    EXPECT_EQ(Text(SetUpGraphicsAsNeeded(md.get(), gl.get())),
        u"Couldn't get file contents as NSData in GetPathContents()");
    EXPECT_EQ(gl->itsColorProgram, 0u);
    EXPECT_FALSE(gl->itsProgramsReady);

    // Kesmor-Color.fs is still missing here. That the empty file is reported instead shows that a
    // retry starts again with the hue blend program, before it gets to the colour program.
    theFolder.write("Kesmor-HueBlend.vs", "");
    EXPECT_EQ(Text(SetUpGraphicsAsNeeded(md.get(), gl.get())),
        u"File contains 0 bytes in GetPathContents()");
    EXPECT_EQ(gl->itsHueBlendProgram, 0u);
}

TEST_F(GraphicsTest, ShutDownDeletesEverythingAndMayBeRepeated)
{
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    // Shutting down sets the names in gl to 0, so this copy is needed to ask the GL about the old
    // objects.
    const GraphicsDataGL theMade = *gl;
    ShutDownGraphics(gl.get());
    EXPECT_FALSE(gl->itsCapabilitiesReady);
    EXPECT_FALSE(gl->itsCapabilities.itsMultisamplingAvailable);
    EXPECT_FALSE(gl->itsCapabilities.itsAnisotropicFilteringAvailable);
    ExpectNothingBeyondCapabilities(*gl);
    // A program in current use would survive its deletion until released, so these checks also
    // require that neither is still in use.
    EXPECT_FALSE(glIsProgram(theMade.itsHueBlendProgram));
    EXPECT_FALSE(glIsProgram(theMade.itsColorProgram));
    EXPECT_FALSE(glIsTexture(theMade.itsHueTexture));
    const MeshBuffersGL &b = theMade.itsVertexBuffers;
    for (GLuint theName : {b.itsBall, b.itsTube, b.itsSquare, b.itsGoal})
        EXPECT_FALSE(glIsBuffer(theName));
    const VertexArraysGL &a = theMade.itsVertexArrays;
    for (GLuint theName : {a.itsBall, a.itsTube, a.itsTubeWithWeights, a.itsSquare, a.itsGoal})
        EXPECT_FALSE(glIsVertexArray(theName));
    // The names are 0 by now, and the GL's delete functions ignore 0 without raising an error.
    ShutDownGraphics(gl.get());
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GLTest, ErrorTextReportsTheFirstPendingErrorOnly)
{
    EXPECT_EQ(GetOpenGLErrorText(), nullptr);
    // The first error is the one reported (this GL keeps no second one).
    glEnable(0x7FFF);  // GL_INVALID_ENUM
    GLuint theBuffer;
    // A negative count makes the call fail without writing a name, so theBuffer may stay
    // uninitialised.
    glGenBuffers(-1, &theBuffer);  // GL_INVALID_VALUE
    EXPECT_EQ(Text(GetOpenGLErrorText()), u"GL_INVALID_ENUM:  GLenum argument out of range.");
    // Each glGetError call clears one flag, and a GL may hold several, so this loops until none is
    // left for the next check.
    while (glGetError() != GL_NO_ERROR) { }
    glGenBuffers(-1, &theBuffer);
    EXPECT_EQ(Text(GetOpenGLErrorText()), u"GL_INVALID_VALUE:  Numeric argument out of range.");
    EXPECT_EQ(GetOpenGLErrorText(), nullptr);

    glUseProgram(0);
    glUniform1f(0, 1.0f);  // no program to take it
    EXPECT_EQ(
        Text(GetOpenGLErrorText()), u"GL_INVALID_OPERATION:  Operation illegal in current state.");

    GLuint theFramebuffer;
    glGenFramebuffers(1, &theFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, theFramebuffer);
    glClear(GL_COLOR_BUFFER_BIT);  // nothing attached
    // The error stays pending until it is asked for, so the framebuffer can be released before the
    // text is read.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &theFramebuffer);
    EXPECT_EQ(Text(GetOpenGLErrorText()),
        u"GL_INVALID_FRAMEBUFFER_OPERATION:  Framebuffer object is not complete.");
}

TEST_F(GLTest, CapabilitiesOfThisGL)
{
    GraphicsCapabilities theCapabilities = {false, false};
    ASSERT_EQ(GetGraphicsCapabilities(&theCapabilities), nullptr);
    EXPECT_TRUE(theCapabilities.itsMultisamplingAvailable);
    bool theListed = false;
    GLint theCount = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &theCount);
    // A core context lists its extensions one by one through glGetStringi. The expected answer is
    // worked out here from whole names, independently of GetGraphicsCapabilities.
    for (GLint i = 0; i < theCount; i++)
        theListed |= std::string((const char *)glGetStringi(GL_EXTENSIONS, (GLuint)i))
            == "GL_EXT_texture_filter_anisotropic";
    EXPECT_EQ(theCapabilities.itsAnisotropicFilteringAvailable, theListed);
    ClearGraphicsCapabilities(&theCapabilities);
    EXPECT_FALSE(theCapabilities.itsMultisamplingAvailable);
    EXPECT_FALSE(theCapabilities.itsAnisotropicFilteringAvailable);
}

// Leaves no texture bound, so a caller that wants to query further must bind its texture again.
// The -1 stays if the query fails.
GLfloat TextureAnisotropy(GLuint aTexture)
{
    GLfloat theValue = -1;
    glBindTexture(GL_TEXTURE_2D, aTexture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &theValue);
    glBindTexture(GL_TEXTURE_2D, 0);
    return theValue;
}

TEST_F(GLTest, TextureParametersAnisotropyAndImageSizes)
{
    GLfloat theMaximum = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &theMaximum);
    // With a maximum of 1, a raised texture and one set back to 1 would read the same.
    ASSERT_GT(theMaximum, 1.0f) << "this GL cannot tell the anisotropy choices apart";

    GLuint theTexture = 0;
    const GraphicsCapabilities theWith = {true, true}, theWithout = {true, false};
    SetUpTexture(&theTexture, GL_CLAMP_TO_EDGE, GL_LINEAR, 1, &theWith);
    EXPECT_EQ(TextureAnisotropy(theTexture), theMaximum);
    GLint theValue = 0;
    glBindTexture(GL_TEXTURE_2D, theTexture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &theValue);
    EXPECT_EQ(theValue, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &theValue);
    EXPECT_EQ(theValue, GL_LINEAR);

    // A texture whose anisotropy was raised, to see that the next one is set back.
    const GLuint theOld = theTexture;
    SetUpTexture(&theTexture, GL_REPEAT, GL_LINEAR, 0, &theWith);
    // Fails only if the old texture still exists under a name other than the new one; reusing the
    // name and deleting the old texture are both accepted.
    EXPECT_FALSE(glIsTexture(theOld) && theOld != theTexture);
    EXPECT_EQ(TextureAnisotropy(theTexture), 1.0f);

    // Without the extension no anisotropy is set at all.
    glBindTexture(GL_TEXTURE_2D, theTexture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 3.0f);
    // No anisotropy is set in this call, so a texture object that was kept would still read 3.
    // Reading 1 shows that SetUpTexture starts from a new object.
    SetUpTexture(&theTexture, GL_REPEAT, GL_LINEAR, 1, &theWithout);
    EXPECT_EQ(TextureAnisotropy(theTexture), 1.0f);  // the GL's own default

    // Enough for 8 x 1 texels only. The 8 x 3 image would need 96 bytes, so it has to be refused
    // before its pixels are read.
    const uint8_t thePixels[8 * 4] = {};
    // Leaves theTexture bound, which the mipmap query near the end relies on. A width of 0 means
    // that level 0 has no image.
    auto theLevel0Width = [&]() {
        GLint w = -1;
        glBindTexture(GL_TEXTURE_2D, theTexture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    };
    // Neither a width of 6 nor, below, a height of 3 is a power of two; such an image is dropped
    // without a GL error, as is one for texture 0.
    SetTextureImage(theTexture, 6, 1, thePixels);
    EXPECT_EQ(theLevel0Width(), 0);
    SetTextureImage(theTexture, 8, 3, thePixels);
    EXPECT_EQ(theLevel0Width(), 0);
    SetTextureImage(0, 8, 1, thePixels);
    EXPECT_EQ(GetOpenGLErrorText(), nullptr);
    SetTextureImage(theTexture, 8, 1, thePixels);
    EXPECT_EQ(theLevel0Width(), 8);
    GLint theMipmapWidth = -1;
    // Halving 8 gives 4, 2 and 1, so level 3 is the last one and exists only if the mipmaps were
    // made.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &theMipmapWidth);
    EXPECT_EQ(theMipmapWidth, 1);
    glDeleteTextures(1, &theTexture);
    EXPECT_EQ(GetOpenGLErrorText(), nullptr);
}

}  // namespace
