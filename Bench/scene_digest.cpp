// SPDX-License-Identifier: GPL-3.0-or-later
// Digests of the game's pictures over many seeded scenes, to compare two
// builds byte for byte (tools/compare-scenes.sh). For each seed a scene of
// its own (maze size, ball, turn, shear, palette, solved, pulse, hint or
// blink) is drawn by RenderFrame, by a short run of window frames of every
// kind, and by the capture, whose TIFF is digested too. One line per picture:
//     seed  what  width×height  FNV-1a 64 of the bytes
// Nothing depends on a clock: every elapsed time is fixed, so two runs of one
// build print the same lines.
//
//     scene_digest [--seeds N] [--first S] [--no-large] [--capture WxH]
// --no-large leaves out the captures of several strips (for a traced run);
// --capture draws only a capture of that size for each scene.
#include "HeadlessGL.h"
#include "KesmorCapture.h"
#include "KesmorFrameMatrices.h"
#include "KesmorGraphics.h"
#include "KesmorHighlights.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"
#include "TarvexImage.h"
#include "TarvexTIFF.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

uint64_t Digest(const uint8_t *aBytes, size_t aCount)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < aCount; i++) {
        h ^= aBytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

void Print(unsigned int aSeed, const std::string &aWhat, uint32_t aWidth, uint32_t aHeight,
    const std::vector<uint8_t> &aBytes)
{
    std::printf("%u %s %ux%u %016llx\n", aSeed, aWhat.c_str(), aWidth, aHeight,
        (unsigned long long)Digest(aBytes.data(), aBytes.size()));
}

// The scene's own choices, from a generator of its own, so that what the
// game draws from random() does not shift them.
class SceneRandom {
public:
    explicit SceneRandom(uint64_t aSeed)
        : itsState(aSeed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
    {
    }
    uint64_t next()
    {
        // splitmix64
        uint64_t z = (itsState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned int below(unsigned int n) { return (unsigned int)(next() % n); }
    // 0 to 1, in steps of 1/1024 so that the values print and repeat exactly.
    double unit() { return (double)below(1025) / 1024.0; }

private:
    uint64_t itsState;
};

const char *KindName(FrameKind aKind)
{
    switch (aKind) {
        case FrameKindNone:
            return "none";
        case FrameKindFull:
            return "full";
        case FrameKindLight:
            return "light";
        case FrameKindKept:
            return "kept";
        case FrameKindPulse:
            return "pulse";
    }
    return "other";
}

void MakeScene(ModelData *md, unsigned int aSeed, SceneRandom &r)
{
    const unsigned int n = 2 + r.below(3);
    // The game's maze generator draws from random().
    srandom(aSeed);
    ResetMaze(md, n);
    md->its4DShearFactor = kMinShearFactor + (kMaxShearFactor - kMinShearFactor) * r.unit();
    md->its4DShear = md->its4DShearFactor * md->itsTrackRadius;

    double q[4], theLength = 0;
    for (double &c : q) {
        c = 2.0 * r.unit() - 1.0;
        theLength += c * c;
    }
    theLength = std::sqrt(theLength) + 1e-9;
    md->itsOrientation = {q[0] / theLength, q[1] / theLength, q[2] / theLength, q[3] / theLength};
    md->itsAngularVelocity = {0, 0, 0};
    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0;

    // Half the scenes put the ball part way along a track it can take.
    if (r.below(2) == 0) {
        std::vector<std::pair<MazePoint, uint8_t>> theEdges;
        ForEachNode(n, [&](MazePoint p) {
            for (uint8_t d = 0; d < 4; d++)
                if (md->itsNodes[p.x][p.y][p.z][p.w].itsOutbound[d])
                    theEdges.push_back({p, d});
        });
        if (!theEdges.empty()) {
            const auto &e = theEdges[r.below((unsigned int)theEdges.size())];
            md->itsSlider.itsPlacement = SliderOnEdge;
            md->itsSlider.itsNode = e.first;
            md->itsSlider.itsDirection = e.second;
            md->itsSlider.itsDistance = (float)(0.05 + 0.9 * r.unit());
        }
    } else if (r.below(2) == 0) {
        MazePoint p = {
            (uint8_t)r.below(n), (uint8_t)r.below(n), (uint8_t)r.below(n), (uint8_t)r.below(n)};
        md->itsSlider = SliderPosition {SliderAtNode, p, 0, {}, 0.0f};
    }
    md->itsMazeIsSolved = r.below(7) == 0;
}

class Digester {
public:
    Digester(bool aLarge, uint32_t aCaptureWidth, uint32_t aCaptureHeight)
        : itsLarge(aLarge)
        , itsCaptureWidth(aCaptureWidth)
        , itsCaptureHeight(aCaptureHeight)
    {
    }

    void run(unsigned int aSeed)
    {
        SceneRandom r(aSeed);
        std::unique_ptr<ModelData> md(new ModelData);
        SetUpModelData(md.get());
        MakeScene(md.get(), aSeed, r);
        std::unique_ptr<GraphicsDataGL> theGraphics(new GraphicsDataGL {});
        gl = theGraphics.get();
        if (ErrorText theError = SetUpGraphicsAsNeeded(md.get(), gl)) {
            std::string theText;
            for (; *theError != 0; theError++)
                theText += (char)*theError;
            std::fprintf(stderr, "seed %u: GL set-up failed: %s\n", aSeed, theText.c_str());
            std::exit(1);
        }
        SetLevelPalette(md.get(), r.below(3) == 0 ? LevelPaletteColourBlind : LevelPaletteHues);

        if (itsCaptureWidth > 0) {
            capture(aSeed, md.get(), itsCaptureWidth, itsCaptureHeight);
        } else {
            frames(aSeed, md.get());
            windowFrames(aSeed, md.get(), r);
            captures(aSeed, md.get(), r);
        }
        std::fflush(stdout);
        ShutDownGraphics(gl);
        gl = nullptr;
        ShutDownModelData(md.get());
    }

private:
    GraphicsDataGL *gl = nullptr;  // the scene's GL record, beside the context

    static std::vector<uint8_t> ReadPixels(GLuint aFramebuffer, uint32_t aWidth, uint32_t aHeight)
    {
        std::vector<uint8_t> thePixels((size_t)aWidth * aHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, aFramebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(
            0, 0, (GLsizei)aWidth, (GLsizei)aHeight, GL_RGBA, GL_UNSIGNED_BYTE, thePixels.data());
        return thePixels;
    }

    void error(unsigned int aSeed, const char *aWhat, ErrorText anError)
    {
        // The error itself is part of what a build does.
        if (anError != nullptr)
            std::printf("%u %s error\n", aSeed, aWhat);
        const GLenum theGLError = glGetError();
        if (theGLError != GL_NO_ERROR)
            std::printf("%u %s gl-error 0x%x\n", aSeed, aWhat, (unsigned int)theGLError);
    }

    // RenderFrame straight into a single-sampled framebuffer, at two sizes.
    void frames(unsigned int aSeed, ModelData *md)
    {
        static const uint32_t theSizes[][2] = {{300, 200}, {257, 311}};
        for (const auto &s : theSizes) {
            ScreenFramebuffer theTarget((GLsizei)s[0], (GLsizei)s[1]);
            error(aSeed, "frame", RenderFrame(md, gl, s[0], s[1]));
            Print(aSeed, "frame", s[0], s[1], theTarget.readPixels());
        }
    }

    // The window's frames as the animation loop would draw them, with
    // fixed frame times: at rest, moving over budget (light), the rest after
    // it, a pulse over the kept picture, then a hint or a blink.
    void windowFrames(unsigned int aSeed, ModelData *md, SceneRandom &r)
    {
        const uint32_t W = 240, H = 180;
        const double kRate = 60.0, kSlow = 0.150, kFast = 0.005;
        ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)H);
        int theFrame = 0;
        auto Frame = [&](double aLastFrameSeconds, bool aMultisampling = true) {
            glBindFramebuffer(GL_FRAMEBUFFER, theWindow.name());
            error(aSeed, "window",
                RenderWindowFrame(md, gl, W, H, aLastFrameSeconds, kRate, aMultisampling));
            const std::string theWhat =
                "window" + std::to_string(theFrame++) + "-" + KindName(GetLastWindowFrameKind(gl));
            Print(aSeed, theWhat, W, H, theWindow.readPixels());
        };

        // Full frames over budget, so that the motion after them draws light.
        for (int i = 0; i < 4; i++)
            Frame(kSlow);
        // Moving: set, not applied, so the orientation stays bit for bit.
        md->itsAngularVelocity = {0.05, 0.08 * r.unit(), 0.03};
        Frame(kSlow);
        Frame(kFast);
        if (r.below(2) == 0) {
            md->itsAngularVelocity = {0, 0, 0};
            md->itsGestures.itsDragInProgress = true;
        }
        Frame(kSlow);
        md->itsAngularVelocity = {0, 0, 0};
        md->itsGestures.itsDragInProgress = false;
        Frame(kFast);

        md->itsSimulation = SimulationPulseSlider;
        md->itsSimulationElapsedTime = 0.0;
        Frame(kSlow);
        for (double t : {0.021, 0.25 + 0.5 * r.unit(), 1.3}) {
            md->itsSimulationElapsedTime = t;
            Frame(kSlow);
        }

        const unsigned int theHighlight = r.below(3);
        bool theStarted = false;
        if (theHighlight != 1)
            theStarted |= StartHint(md);
        if (theHighlight != 0)
            theStarted |= StartBallAndGoalBlink(md);
        if (theStarted) {
            const bool thePulsing = r.below(2) == 0;
            if (!thePulsing)
                md->itsSimulation = SimulationNone;
            for (int i = 0; i < 12; i++) {
                if (thePulsing)
                    md->itsSimulationElapsedTime += 1.0 / 60.0;
                AdvanceHighlights(md, 0.0625 + 0.03 * (i % 3));
                Frame(i % 3 == 0 ? kFast : kSlow);
            }
        }
        md->itsSimulation = SimulationNone;
        md->itsSimulationElapsedTime = 0.0;

        if (md->itsMazeIsSolved) {
            md->itsSimulation = SimulationFlashGoal;
            for (double t : {0.1, 0.6}) {
                md->itsSimulationElapsedTime = t;
                Frame(kSlow);
            }
            md->itsSimulation = SimulationNone;
            md->itsSimulationElapsedTime = 0.0;
        }
        Frame(kSlow);
        // Without multisampling the full picture goes straight onto the window.
        Frame(kSlow, false);
        Frame(kSlow);
    }

    // What Copy and Save draw: the picture through the capture, read top
    // row first into a buffer and compressed while the next strip is drawn.
    void capture(unsigned int aSeed, ModelData *md, uint32_t aWidth, uint32_t aHeight)
    {
        std::vector<uint8_t> thePixels((size_t)aWidth * aHeight * 4, 0xAB);
        TIFFEncoding theEncoding(thePixels.data(), aWidth, aHeight, 2);
        ImageRows theOrder;
        theOrder.itsTopRowFirst = true;
        theOrder.itsRowsRead = [&theEncoding](uint32_t aFirstRow, uint32_t aRowCount) {
            theEncoding.rowsAreFinal(aFirstRow, aRowCount);
        };
        error(aSeed, "capture",
            RenderFrameToBuffer(md, gl, true, aWidth, aHeight, thePixels.data(), theOrder));
        Print(aSeed, "capture", aWidth, aHeight, thePixels);
        std::vector<uint8_t> theTIFF;
        if (!theEncoding.finish(&theTIFF))
            std::printf("%u capture-tiff failed\n", aSeed);
        Print(aSeed, "capture-tiff", aWidth, aHeight, theTIFF);
    }

    void captures(unsigned int aSeed, ModelData *md, SceneRandom &r)
    {
        capture(aSeed, md, 320 + r.below(64), 240 + r.below(64));

        // Bottom row first, no one told, and a whole-picture TIFF after it.
        const uint32_t W = 200, H = 150;
        std::vector<uint8_t> thePixels((size_t)W * H * 4, 0xAB);
        error(aSeed, "capture-plain", RenderFrameToBuffer(md, gl, false, W, H, thePixels.data()));
        Print(aSeed, "capture-plain", W, H, thePixels);
        std::vector<uint8_t> theTIFF;
        if (!EncodeTIFF(thePixels.data(), W, H, &theTIFF, 1))
            std::printf("%u tiff failed\n", aSeed);
        Print(aSeed, "tiff", W, H, theTIFF);

        // Pictures drawn in several strips cost the most: one seed in five.
        if (itsLarge && aSeed % 10 == 1)
            capture(aSeed, md, 4096, 2049);  // strips of 1024, 1024 and 1 rows
        else if (itsLarge && aSeed % 10 == 6)
            capture(aSeed, md, 2500 + r.below(100), 1700);
    }

    bool itsLarge;
    uint32_t itsCaptureWidth, itsCaptureHeight;  // 0: every kind of picture
};

}  // namespace

int main(int argc, char **argv)
{
    unsigned int theSeeds = 300, theFirst = 1;
    bool theLarge = true;
    uint32_t theCaptureWidth = 0, theCaptureHeight = 0;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
            theSeeds = (unsigned int)std::strtoul(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--first") == 0 && i + 1 < argc)
            theFirst = (unsigned int)std::strtoul(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--no-large") == 0)
            theLarge = false;
        else if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc
            && std::sscanf(argv[++i], "%ux%u", &theCaptureWidth, &theCaptureHeight) == 2
            && theCaptureWidth > 0 && theCaptureHeight > 0)
            continue;
        else {
            std::fprintf(stderr, "usage: %s [--seeds N] [--first S] [--no-large] [--capture WxH]\n",
                argv[0]);
            return 2;
        }
    }
    // The shaders of the tree this program was built from, unless told otherwise.
    setenv("KESMOR_RESOURCE_DIR", KESMOR_SOURCE_RESOURCES, 0);
    if (!HeadlessGL::MakeCurrent()) {
        std::fprintf(stderr, "no headless OpenGL 3.3 core context\n");
        return 1;
    }
    std::printf("# renderer %s\n", (const char *)glGetString(GL_RENDERER));
    std::fflush(stdout);
    Digester theDigester(theLarge, theCaptureWidth, theCaptureHeight);
    for (unsigned int s = theFirst; s < theFirst + theSeeds; s++)
        theDigester.run(s);
    return 0;
}
