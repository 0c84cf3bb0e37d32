// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the launch measurement: a bare Qt 6 window with an OpenGL
// 3.3 core context that clears and swaps once, timed like window_timing.
#include "LaunchClock.h"

#include <epoxy/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>

#include <cstdio>

namespace {

class BareWindow : public QWindow {
public:
    BareWindow()
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat theFormat;
        theFormat.setVersion(3, 3);
        theFormat.setProfile(QSurfaceFormat::CoreProfile);
        theFormat.setDepthBufferSize(24);
        setFormat(theFormat);
        // The context gets the window's format before create(), because a format set later has no
        // effect on a context already created.
        itsContext.setFormat(theFormat);
        itsContext.create();
    }
    bool itsDrawn = false;

protected:
    void exposeEvent(QExposeEvent *) override
    {
        // Expose events also arrive when the window is hidden or uncovered again; only the first
        // one that finds it visible draws.
        if (!isExposed() || itsDrawn)
            return;
        itsContext.makeCurrent(this);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        itsContext.swapBuffers(this);
        // Waits for the queued GL work, so itsDrawn turns true after the clear has been carried
        // out, not merely submitted.
        glFinish();
        itsContext.doneCurrent();
        itsDrawn = true;
    }

private:
    QOpenGLContext itsContext;
};

}  // namespace

int main(int argc, char **argv)
{
    SayLaunchStage("main");
    QGuiApplication theApplication(argc, argv);
    SayLaunchStage("application");
    // Must follow theApplication, since the constructor creates a GL context through Qt's platform
    // layer.
    BareWindow theWindow;
    theWindow.resize(900, 900);
    theWindow.show();
    // exposeEvent runs inside processEvents on this thread, so a plain bool suffices; a window
    // never exposed ends the wait after 30 s.
    while (!theWindow.itsDrawn && SecondsSinceLaunch() < 30)
        QGuiApplication::processEvents(QEventLoop::AllEvents, 1);
    // Both clocks are read before printing, keeping the output's cost out of the figures.
    const double theFirstFrame = SecondsSinceLaunch(), theCPU = ProcessCPUSeconds();
    std::printf("bare Qt GL window: launch to first frame %8.3f s\n", theFirstFrame);
    std::printf("bare Qt GL window: CPU to first frame    %8.3f s\n", theCPU);
    SayLaunchStage("first frame seen");
    return 0;
}
