// SPDX-License-Identifier: GPL-3.0-or-later
// Why the window's picture at rest moved on its edges when the window stopped
// being multisampled (Bench/window_resolve): the same random triangles drawn
// onto a 4-sample window surface, and into a 4-sample framebuffer object that
// is resolved onto a single-sampled window, once upright and once drawn
// upside down and copied back flipped. Prints how many pixels differ from the
// surface's picture each way. On a driver that keeps the window's rows top
// first and draws it flipped, the upright object's edges see the sample
// pattern mirrored; the flipped one matches the surface exactly.
//
// Usage (under a display, e.g. xvfb-run): surface_orientation [scenes]
#include "ReadScreen.h"

#include <epoxy/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kSamples = 4;
constexpr int kTriangles = 30;

// The way is fixed when a window is built. It decides how many samples the window asks for, which
// framebuffers setUp makes and how many blits draw needs: none, one or two.
enum class Way { Surface, Upright, Flipped };

// uniFlip is 1 or -1. Negating y also reverses each triangle's winding, which drops nothing here
// because face culling stays off.
const char *const kVertexShader =
    "#version 330 core\n"
    "in vec2 atrPosition;\n"
    "in vec3 atrColor;\n"
    "out vec3 varColor;\n"
    "uniform float uniFlip;\n"
    "void main() {\n"
    "    varColor = atrColor;\n"
    "    gl_Position = vec4(atrPosition.x, atrPosition.y * uniFlip, 0, 1);\n"
    "}\n";
const char *const kFragmentShader = "#version 330 core\n"
                                    "in vec3 varColor;\n"
                                    "out vec4 outColor;\n"
                                    "void main() { outColor = vec4(varColor, 1); }\n";

// Needs a current context and leaves the new framebuffer bound. With aSamples 0 the storage is
// single-sampled, which is what a resolve has to write into.
GLuint MakeRenderbufferTarget(GLsizei aSamples, GLuint *aRenderbuffer)
{
    GLuint theFramebuffer = 0;
    glGenFramebuffers(1, &theFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, theFramebuffer);
    glGenRenderbuffers(1, aRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *aRenderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, aSamples, GL_RGBA8, kSide, kSide);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *aRenderbuffer);
    return theFramebuffer;
}

// Each window has its own context, so the OpenGL names it holds mean nothing in the other two and
// every window sets up its own.
class TriangleWindow : public QWindow {
public:
    TriangleWindow(Way aWay, int aLeft)
        : itsWay(aWay)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat theFormat;
        theFormat.setVersion(3, 3);
        theFormat.setProfile(QSurfaceFormat::CoreProfile);
        theFormat.setAlphaBufferSize(0);
        // Only the Surface way asks for a multisampled window. The other two do their
        // multisampling in the framebuffer object, so their window must have one sample per pixel
        // to receive the blit.
        theFormat.setSamples(aWay == Way::Surface ? kSamples : 0);
        setFormat(theFormat);
        itsContext.setFormat(theFormat);
        itsContext.create();
        setGeometry(aLeft, 0, kSide, kSide);
        show();
    }

    // Read from the created context, so it tells what was granted, which may not be the kSamples
    // asked for.
    int samples() const { return itsContext.format().samples(); }

    void draw(unsigned int aScene)
    {
        itsContext.makeCurrent(this);
        if (itsProgram == 0)
            setUp();
        std::vector<float> theVertices;
        // Reseeding by scene number gives all three windows the same triangles. The order of the
        // random() calls below is part of that: three for the colour, then x and y for each
        // corner.
        srandom(aScene);
        for (int t = 0; t < kTriangles; t++) {
            float theColor[3];
            for (float &c : theColor)
                c = (float)(random() % 256) / 255.0f;
            for (int k = 0; k < 3; k++) {
                // Steps of 0.001 from -1 to 1: a remainder of 500 gives -0.5. One step is 0.128 px
                // in a 256 px view, so edges cross pixels at many different offsets.
                theVertices.push_back((float)(random() % 2001) / 1000.0f - 1.0f);
                theVertices.push_back((float)(random() % 2001) / 1000.0f - 1.0f);
                // All three corners get the same colour, so a triangle is flat inside and the
                // pictures can differ only in how its edges are covered. A vertex is five floats,
                // x y r g b, the layout setUp describes.
                theVertices.insert(theVertices.end(), theColor, theColor + 3);
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, itsBuffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(theVertices.size() * sizeof(float)),
            theVertices.data(), GL_STREAM_DRAW);

        // Qt may present from a framebuffer other than 0, so its number is asked for on each draw.
        const GLuint theScreen = itsContext.defaultFramebufferObject();
        glBindFramebuffer(GL_FRAMEBUFFER, itsWay == Way::Surface ? theScreen : itsMultisampled);
        glUniform1f(itsFlipLocation, itsWay == Way::Flipped ? -1.0f : 1.0f);
        glViewport(0, 0, kSide, kSide);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // There is no depth test: later triangles cover earlier ones, in the same order in every
        // window.
        glDrawArrays(GL_TRIANGLES, 0, 3 * kTriangles);
        // A multisampled source resolves only onto the same rectangle, so the
        // flipped picture is resolved first and then copied upside down.
        if (itsWay != Way::Surface) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, itsMultisampled);
            glBindFramebuffer(
                GL_DRAW_FRAMEBUFFER, itsWay == Way::Upright ? theScreen : itsResolved);
            glBlitFramebuffer(
                0, 0, kSide, kSide, 0, 0, kSide, kSide, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (itsWay == Way::Flipped) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, itsResolved);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, theScreen);
            // The destination's y runs from kSide down to 0, so source row 0 lands on row 255 and
            // row 10 on row 245, undoing the shader's flip. The sizes match, so the copy blends no
            // pixels.
            glBlitFramebuffer(
                0, 0, kSide, kSide, 0, kSide, kSide, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        itsContext.swapBuffers(this);
        // Waits for the drawing to finish, since main reads the result from the screen and not
        // from this context.
        glFinish();
        itsContext.doneCurrent();
    }

private:
    // Runs once, in the first draw, with the context current. The program and vertex array it
    // leaves bound are the ones each later draw uses without binding them again.
    void setUp()
    {
        itsProgram = glCreateProgram();
        for (GLenum theStage : {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}) {
            const char *theSource = theStage == GL_VERTEX_SHADER ? kVertexShader : kFragmentShader;
            GLuint theShader = glCreateShader(theStage);
            glShaderSource(theShader, 1, &theSource, nullptr);
            glCompileShader(theShader);
            glAttachShader(itsProgram, theShader);
            // Only marks the shader for deletion; it lives on while attached to the program.
            glDeleteShader(theShader);
        }
        // Locations take effect at the next link, so they must be bound before it. They match the
        // indices 0 and 1 given to the attribute pointers below.
        glBindAttribLocation(itsProgram, 0, "atrPosition");
        glBindAttribLocation(itsProgram, 1, "atrColor");
        glLinkProgram(itsProgram);
        glUseProgram(itsProgram);
        itsFlipLocation = glGetUniformLocation(itsProgram, "uniFlip");

        // A core profile draws only with a vertex array bound. It records the attribute pointers
        // together with the buffer bound when they are set, so itsBuffer has to be bound first.
        GLuint theArray = 0;
        glGenVertexArrays(1, &theArray);
        glBindVertexArray(theArray);
        glGenBuffers(1, &itsBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, itsBuffer);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(
            1, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (const void *)(2 * sizeof(float)));
        glEnableVertexAttribArray(1);

        GLuint theRenderbuffer = 0;
        if (itsWay != Way::Surface)
            itsMultisampled = MakeRenderbufferTarget(kSamples, &theRenderbuffer);
        if (itsWay == Way::Flipped)
            itsResolved = MakeRenderbufferTarget(0, &theRenderbuffer);
    }

    Way itsWay;
    QOpenGLContext itsContext;
    // A zero itsProgram also tells draw that setUp has yet to run.
    GLuint itsProgram = 0, itsBuffer = 0, itsMultisampled = 0, itsResolved = 0;
    GLint itsFlipLocation = -1;
};

// Sums over all scenes: Compare adds to it and never resets it.
struct Difference {
    size_t itsPixels = 0;
    int itsLargest = 0;
};

// Takes three bytes per pixel and needs b to be at least as long as a. A pixel's difference is
// that of its worst channel: (10, 200, 30) against (12, 190, 30) counts as one pixel with a
// difference of 10. Empty input adds nothing.
void Compare(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, Difference *aResult)
{
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        int d = 0;
        for (size_t c = 0; c < 3; c++)
            d = std::max(d, std::abs((int)a[i + c] - (int)b[i + c]));
        aResult->itsPixels += d > 0;
        aResult->itsLargest = std::max(aResult->itsLargest, d);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication theApplication(argc, argv);
    const unsigned int theScenes = argc > 1 ? (unsigned int)std::atoi(argv[1]) : 10;
    // The left edges are 0, 272 and 544, leaving 16 px between windows so that none covers
    // another. The ReadScreen calls below must use the same offsets.
    TriangleWindow theSurface(Way::Surface, 0), theUpright(Way::Upright, kSide + 16),
        theFlipped(Way::Flipped, 2 * (kSide + 16));
    // Lets the window system's first events for the new windows be handled before anything is
    // drawn.
    for (int i = 0; i < 20; i++)
        QGuiApplication::processEvents();

    Difference theUprightDifference, theFlippedDifference;
    for (unsigned int s = 0; s < theScenes; s++) {
        theSurface.draw(s);
        theUpright.draw(s);
        theFlipped.draw(s);
        QGuiApplication::processEvents();
        // Read after all three windows have drawn, and kept, so both comparisons use the same
        // reference picture.
        const std::vector<uint8_t> theReference = ReadScreen(0, kSide, 3);
        Compare(theReference, ReadScreen(kSide + 16, kSide, 3), &theUprightDifference);
        Compare(theReference, ReadScreen(2 * (kSide + 16), kSide, 3), &theFlippedDifference);
    }
    std::printf("%u scenes of %d x %d px, surface with %d samples: upright object %zu pixels "
                "differ (largest %d / 255); flipped object %zu pixels differ (largest %d / 255)\n",
        theScenes, kSide, kSide, theSurface.samples(), theUprightDifference.itsPixels,
        theUprightDifference.itsLargest, theFlippedDifference.itsPixels,
        theFlippedDifference.itsLargest);
    return 0;
}
