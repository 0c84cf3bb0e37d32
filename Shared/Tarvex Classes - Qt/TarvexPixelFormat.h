// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the OpenGL surface: an attribute list per request, tried in a
// fixed fallback order. A request is met when a context created with it
// really offers what was asked (the driver may silently give less).
#pragma once

#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cstdint>
#include <memory>
#include <optional>

// Attribute words; the numbers follow the classic pixel-format attribute set.
enum : uint32_t {
    PixelFormatDoubleBuffer = 5,
    PixelFormatStereo = 6,
    PixelFormatColorSize = 8,
    PixelFormatAlphaSize = 11,
    PixelFormatDepthSize = 12,
    PixelFormatStencilSize = 13,
    PixelFormatSampleBuffers = 55,
    PixelFormatSamples = 56,
    PixelFormatMultisample = 59,
    PixelFormatNoRecovery = 72,
    PixelFormatAccelerated = 73,
    PixelFormatOpenGLProfile = 99,
    PixelFormatProfileVersion3_2Core = 0x3200
};

// Fills one zero-terminated request; stops with an assertion when the array is too short.
void GetPixelFormatAttributes(bool aDepthBuffer, bool aMultisampling, bool aStereo,
    bool aStencilBuffer, uint32_t *anAttributeArray, unsigned int anArrayLength);

// The surface format for one attribute list (OpenGL 3.3 core).
QSurfaceFormat SurfaceFormatFromAttributes(const uint32_t *anAttributes);

// True when a context made with aRequest has at least what it asked for.
bool ContextMeetsRequest(const QSurfaceFormat &aRequest, const QSurfaceFormat &anActual);

// Tests only: makes every request fail, as on a machine without a usable GL.
void RefuseAllPixelFormatsForTesting(bool aRefuse);

// The first of the four requests that a context meets, or nothing. With
// aNoAlpha each request asks for no alpha (an opaque surface). With aContext
// the context that met the request is handed over for the caller to draw
// with: making a second one would cost the driver its configuration search
// again, on the way to the first frame.
std::optional<QSurfaceFormat> GetPixelFormat(bool aDepthBuffer, bool aMultisampling, bool aStereo,
    bool aStencilBuffer, bool aNoAlpha = false,
    std::unique_ptr<QOpenGLContext> *aContext = nullptr);
