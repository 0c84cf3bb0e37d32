// SPDX-License-Identifier: GPL-3.0-or-later
// How far the window's picture at rest moved when the window stopped being
// multisampled: the same scenes drawn by RenderFrame onto a window that asks
// for 8 samples (as the view's surface did, resolved by the swap), and by
// RenderWindowFrame onto a single-sampled window (resolved by a blit), both
// read from the screen. Prints how many pixels differ, how many
// of those lie on an edge of the picture, and the largest difference.
//
// Usage (under a display, e.g. xvfb-run): window_resolve [scenes] [pixels]
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include "KesmorWindowFrame.h"
#include "ReadScreen.h"

#include <epoxy/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class SceneWindow : public QWindow {
public:
    SceneWindow(int aSamples, int aSide, int aLeft)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat theFormat;
        theFormat.setVersion(3, 3);
        theFormat.setProfile(QSurfaceFormat::CoreProfile);
        theFormat.setDepthBufferSize(24);
        theFormat.setAlphaBufferSize(0);
        theFormat.setSamples(aSamples);
        setFormat(theFormat);
        itsContext.setFormat(theFormat);
        itsContext.create();
        // Side by side: the front buffer is read from the screen.
        setGeometry(aLeft, 0, aSide, aSide);
        show();
        SetUpModelData(&itsModel);
    }
    ~SceneWindow()
    {
        itsContext.makeCurrent(this);
        ShutDownGraphics(&itsGraphics);
        itsContext.doneCurrent();
    }
    // The scene of aNumber, drawn and presented.
    void draw(unsigned int aNumber, bool aWindowFrame)
    {
        itsContext.makeCurrent(this);
        ModelData *md = &itsModel;
        SetUpGraphicsAsNeeded(md, &itsGraphics);
        srandom(500 + aNumber);
        ResetMaze(md, 2 + aNumber % 3);
        md->itsSimulation = SimulationNone;
        md->itsAngularVelocity = {0, 0, 0};
        double q[4], theLength = 0;
        for (double &c : q) {
            c = (double)(random() % 2001) / 1000.0 - 1.0;
            theLength += c * c;
        }
        theLength = std::sqrt(theLength) + 1e-9;
        md->itsOrientation = {
            q[0] / theLength, q[1] / theLength, q[2] / theLength, q[3] / theLength};
        const unsigned int W = (unsigned int)width(), H = (unsigned int)height();
        if (aWindowFrame)
            RenderWindowFrame(md, &itsGraphics, W, H, 0.0, 60.0, true);
        else
            RenderFrame(md, &itsGraphics, W, H);
        itsContext.swapBuffers(this);
        glFinish();
        itsContext.doneCurrent();
    }
    int samples() const { return itsContext.format().samples(); }

private:
    QOpenGLContext itsContext;
    ModelData itsModel;
    GraphicsDataGL itsGraphics {};  // beside the context
};

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication theApplication(argc, argv);
    const unsigned int theScenes = argc > 1 ? (unsigned int)std::atoi(argv[1]) : 100;
    const int theSide = argc > 2 ? std::atoi(argv[2]) : 256;
    SceneWindow theBefore(8, theSide, 0), theAfter(0, theSide, theSide + 16);
    for (int i = 0; i < 20; i++)
        QGuiApplication::processEvents();

    size_t thePixels = 0, theDiffering = 0, theOnEdges = 0, theDrawn = 0;
    int theLargest = 0;
    for (unsigned int s = 0; s < theScenes; s++) {
        theBefore.draw(s, false);
        theAfter.draw(s, true);
        QGuiApplication::processEvents();
        // What the screen shows (top row first; only compared).
        const std::vector<uint8_t> a = ReadScreen(0, theSide, 4),
                                   b = ReadScreen(theSide + 16, theSide, 4);
        const int W = theSide;
        for (int y = 0; y < theSide; y++)
            for (int x = 0; x < W; x++) {
                const uint8_t *p = &a[4 * ((size_t)y * W + x)], *q = &b[4 * ((size_t)y * W + x)];
                int d = 0;
                for (int c = 0; c < 3; c++)
                    d = std::max(d, std::abs((int)p[c] - (int)q[c]));
                thePixels++;
                theDrawn += p[0] != 0 || p[1] != 0 || p[2] != 0;
                if (d == 0)
                    continue;
                theDiffering++;
                theLargest = std::max(theLargest, d);
                // On an edge: a neighbour of a different colour in the old picture.
                bool theEdge = false;
                for (int dy = -1; dy <= 1 && !theEdge; dy++)
                    for (int dx = -1; dx <= 1 && !theEdge; dx++) {
                        const int u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= W || v >= theSide)
                            continue;
                        const uint8_t *n = &a[4 * ((size_t)v * W + u)];
                        theEdge = n[0] != p[0] || n[1] != p[1] || n[2] != p[2];
                    }
                theOnEdges += theEdge;
            }
    }
    std::printf(
        "window at rest, %u scenes of %d x %d px (old surface: %d samples): %zu of %zu "
        "pixels differ (%.3f %%), %zu of them on edges, largest difference %d / 255 (%zu pixels "
        "not black)\n",
        theScenes, theSide, theSide, theBefore.samples(), theDiffering, thePixels,
        100.0 * (double)theDiffering / (double)thePixels, theOnEdges, theLargest, theDrawn);
    return 0;
}
