// SPDX-License-Identifier: GPL-3.0-or-later
// A real OpenGL 3.3 core context with no window and no X server: EGL on
// Mesa's surfaceless platform, drawing into a framebuffer object that stands
// in for the screen. One context per test process, made current on first use,
// and more for a test that draws on other threads.
#pragma once

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

class HeadlessGL {
public:
    // Makes the context current on the calling thread; false if none can be had.
    static bool MakeCurrent()
    {
        HeadlessGL *theContext = Shared();
        return theContext->itsContext != EGL_NO_CONTEXT
            && eglMakeCurrent(
                theContext->itsDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, theContext->itsContext);
    }

    // Another context on the same display, current on the thread that makes
    // it while it lives: for a test that draws on two threads at once.
    class OwnContext {
    public:
        OwnContext()
        {
            HeadlessGL *theShared = Shared();
            if (theShared->itsContext == EGL_NO_CONTEXT)
                return;
            itsDisplay = theShared->itsDisplay;
            if (!eglBindAPI(EGL_OPENGL_API))  // each thread's own choice
                return;
            itsContext = eglCreateContext(
                itsDisplay, theShared->itsConfig, EGL_NO_CONTEXT, kContextAttributes);
            itsCurrent = itsContext != EGL_NO_CONTEXT
                && eglMakeCurrent(itsDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, itsContext);
        }
        ~OwnContext()
        {
            if (itsContext == EGL_NO_CONTEXT)
                return;
            eglMakeCurrent(itsDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(itsDisplay, itsContext);
        }
        OwnContext(const OwnContext &) = delete;
        OwnContext &operator=(const OwnContext &) = delete;

        bool isCurrent() const { return itsCurrent; }

    private:
        EGLDisplay itsDisplay = EGL_NO_DISPLAY;
        EGLContext itsContext = EGL_NO_CONTEXT;
        bool itsCurrent = false;
    };

private:
    static constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
        EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};

    static HeadlessGL *Shared()
    {
        // Lives until the process ends: terminating EGL at exit unloads the
        // driver, whose still-referenced blocks would then look like leaks.
        static HeadlessGL *theContext = new HeadlessGL;
        return theContext;
    }

    HeadlessGL()
    {
        // The EXT entry point: epoxy aborts on EGL 1.5's eglGetPlatformDisplay here.
        itsDisplay =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (itsDisplay == EGL_NO_DISPLAY || !eglInitialize(itsDisplay, nullptr, nullptr))
            return;
        if (!eglBindAPI(EGL_OPENGL_API))
            return;
        const EGLint theConfigAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
            EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE,
            8, EGL_NONE};
        EGLint theCount = 0;
        if (!eglChooseConfig(itsDisplay, theConfigAttributes, &itsConfig, 1, &theCount)
            || theCount < 1)
            return;
        itsContext = eglCreateContext(itsDisplay, itsConfig, EGL_NO_CONTEXT, kContextAttributes);
    }
    EGLDisplay itsDisplay = EGL_NO_DISPLAY;
    EGLConfig itsConfig = nullptr;
    EGLContext itsContext = EGL_NO_CONTEXT;
};

// An RGBA8 framebuffer with a depth buffer, bound while it lives, as the
// view's screen would be. Restores framebuffer 0 when it goes.
class ScreenFramebuffer {
public:
    ScreenFramebuffer(GLsizei aWidth, GLsizei aHeight)
        : itsWidth(aWidth)
        , itsHeight(aHeight)
    {
        glGenFramebuffers(1, &itsFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffer);
        glGenRenderbuffers(2, itsRenderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, aWidth, aHeight);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, itsRenderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, aWidth, aHeight);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, itsRenderbuffers[1]);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    ~ScreenFramebuffer()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, itsRenderbuffers);
        glDeleteFramebuffers(1, &itsFramebuffer);
    }
    ScreenFramebuffer(const ScreenFramebuffer &) = delete;
    ScreenFramebuffer &operator=(const ScreenFramebuffer &) = delete;

    GLuint name() const { return itsFramebuffer; }

    // Bottom row first, as glReadPixels gives it.
    std::vector<uint8_t> readPixels() const
    {
        std::vector<uint8_t> thePixels((size_t)itsWidth * (size_t)itsHeight * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, itsWidth, itsHeight, GL_RGBA, GL_UNSIGNED_BYTE, thePixels.data());
        return thePixels;
    }

private:
    GLsizei itsWidth, itsHeight;
    GLuint itsFramebuffer = 0;
    GLuint itsRenderbuffers[2] = {0, 0};
};
