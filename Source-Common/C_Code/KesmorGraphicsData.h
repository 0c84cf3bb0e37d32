// SPDX-License-Identifier: GPL-3.0-or-later
// The game's OpenGL objects and the renderer's scratch: the record that
// lives beside a view's context and is touched only with that context's
// lock held (KesmorGraphics.h makes and deletes its objects).
#pragma once

#include "KesmorDrawnState.h"
#include "KesmorWindowBuffers.h"
#include "TarvexImage.h"
#include "TarvexTypes.h"

typedef struct {
    bool itsMultisamplingAvailable;  // multisampled off-screen images allowed
    bool itsAnisotropicFilteringAvailable;  // GL_EXT_texture_filter_anisotropic listed
} GraphicsCapabilities;

// Where a program's uniforms are, as its linker placed them: looked up once,
// right after the link, because a lookup by name costs the driver more than
// setting the value. −1 for a uniform the program lacks.
typedef struct {
    int32_t itsModelViewMatrix;
    int32_t itsModelViewProjectionMatrix;
    int32_t itsDiffuseEvaluator;
    int32_t itsSpecularEvaluator;
    int32_t itsScaleFactors;
    int32_t itsColor;  // the colour program's
    int32_t itsHueA, itsHueB;  // the hue-blend program's: hues at the tube's two ends
} UniformLocationsGL;

// One buffer for each mesh.
typedef struct {
    uint32_t itsBall, itsTube, itsSquare, itsGoal;
} MeshBuffersGL;

// The vertex arrays: one per mesh, and the tube's twice.
typedef struct {
    uint32_t itsBall;
    uint32_t itsTube;
    uint32_t itsTubeWithWeights;  // also feeds the weights, for the hue-blend program
    uint32_t itsSquare;
    uint32_t itsGoal;
} VertexArraysGL;

// A program of the window's moving picture and where its uniforms are; 0: not made.
typedef struct {
    uint32_t itsProgram;
    UniformLocationsGL itsUniforms;
} LightProgramGL;

// Names of every OpenGL object the game draws with; 0 means none.
typedef struct GraphicsDataGL {
    bool itsCapabilitiesReady;
    bool itsProgramsReady;
    bool itsTextureReady;
    bool itsBuffersReady;
    bool itsVertexArraysReady;
    GraphicsCapabilities itsCapabilities;
    uint32_t itsHueBlendProgram;
    UniformLocationsGL itsHueBlendUniforms;  // valid while itsHueBlendProgram is linked
    uint32_t itsColorProgram;
    UniformLocationsGL itsColorUniforms;  // valid while itsColorProgram is linked
    uint32_t itsHueTexture;  // 256 × 1 RGBA
    LevelPalette itsHueTexturePalette;  // the palette it holds, while itsTextureReady
    MeshBuffersGL itsVertexBuffers;
    MeshBuffersGL itsIndexBuffers;  // only the ball's holds indices; the others stay empty
    VertexArraysGL itsVertexArrays;
    WindowBuffersGL itsWindowBuffers;  // the window's own frame: its buffers and detail
    // The moving picture's programs, by FrameProgram (KesmorWindowFrame.h).
    LightProgramGL itsLightPrograms[3];

    // The renderer's scratch, set for each frame (KesmorFrameMatrices.h).
    Matrix4 itsObjectPlacement;  // the object being drawn
    Matrix4 itsViewPlacement;  // grid 0..n−1 to maze −1..1
    Matrix4 itsOrientationMatrix;  // matrix of the model's itsOrientation
    Matrix4 itsProjection;
    ImageStrip itsCaptureStrip;  // the strip a large capture draws now; all 0 otherwise
} GraphicsDataGL;
