// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: the draws RenderFrame makes for a scene, recorded once and drawn
// instanced, five draw calls a frame, with the game's lighting and meshes.
// The least any renderer of this picture pays, which the game is timed
// against.
#include "RenderBench.h"

#include <cstdio>
#include <cstdlib>

namespace RenderBench {
namespace {

// Replays the draws that RecordDraws captures from one RenderFrame, packed as per-instance data,
// with one instanced call per mesh slot in use. The constructor records first, builds the two
// programs, then fills each slot's buffer and has MakeVertexArray tie it to the game's mesh; draw
// only sets state and issues the calls. The packing in the constructor, the offsets in
// MakeVertexArray and the locations in MakeProgram describe one layout and must change together.
// Mesh buffers and hue texture are borrowed from the scene's graphics record, which has to outlive
// the floor.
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

// The prefix is passed as a string of its own ahead of the source because GLSL wants the version
// line first, and USE_HUE must be defined before the body tests it. A shader that does not compile
// ends the process with its log on stderr, so callers need no error path.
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

}  // namespace

Floor::Floor(ModelData *md, unsigned int aWidth, unsigned int aHeight)
    : itsGraphics(SceneGraphics(md))
{
    // The values are copied here, so later changes to the model do not reach the floor's picture.
    const std::vector<RecordedDraw> theDraws = RecordDraws(md, aWidth, aHeight);
    itsDrawCount = theDraws.size();

    itsPrograms[0] = MakeProgram("#version 150\n");
    itsPrograms[1] = MakeProgram("#version 150\n#define USE_HUE\n");

    // One instance buffer and vertex array per mesh kind.
    for (int theSlot = 0; theSlot < 5; theSlot++) {
        // The order of the inserts is the instance layout, in floats: matrix 0 to 15, scale 16 to
        // 18, diffuse 19 to 21, specular 22 to 24, colour 25 to 27, hues 28 and 29.
        std::vector<float> theData;
        for (const RecordedDraw &d : theDraws) {
            if (d.itsVertexArraySlot != theSlot)
                continue;
            theData.insert(theData.end(), d.itsMVP, d.itsMVP + 16);
            for (const float *v : {d.itsScale, d.itsDiffuse, d.itsSpecular, d.itsColor})
                theData.insert(theData.end(), v, v + 3);
            theData.insert(theData.end(), d.itsHues, d.itsHues + 2);
        }
        // Each draw adds 30 floats, so three tubes give 90 floats and 90 / 30 = 3 instances. A
        // mesh the scene does not use gets 0, and draw skips it.
        itsInstances[theSlot] = (GLsizei)(theData.size() / kFloatsPerInstance);
        glGenBuffers(1, &itsInstanceBuffers[theSlot]);
        glBindBuffer(GL_ARRAY_BUFFER, itsInstanceBuffers[theSlot]);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(theData.size() * sizeof(float)), theData.data(),
            GL_STATIC_DRAW);
        MakeVertexArray(theSlot);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Unbound so that a later element buffer binding cannot change the last slot's vertex array.
    glBindVertexArray(0);
}

Floor::~Floor()
{
    // Only what the floor created is deleted, and the GL context that made it must be current.
    glDeleteVertexArrays(5, itsVertexArrays);
    glDeleteBuffers(5, itsInstanceBuffers);
    glDeleteProgram(itsPrograms[0]);
    glDeleteProgram(itsPrograms[1]);
}

// Draws into whichever framebuffer is bound, so the caller binds its target first. Depth test and
// culling stay on afterwards, and the last program stays in use.
void Floor::draw(unsigned int aWidth, unsigned int aHeight) const
{
    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The sampler uniform is never set and keeps its initial 0, so this relies on texture unit 0
    // being the active one.
    glBindTexture(GL_TEXTURE_2D, itsGraphics->itsHueTexture);
    for (int theSlot = 0; theSlot < 5; theSlot++) {
        if (itsInstances[theSlot] == 0)
            continue;
        // Slot 2, the tube with weights, is the one mesh that blends hues and needs the texture
        // program.
        glUseProgram(itsPrograms[theSlot == 2 ? 1 : 0]);
        glBindVertexArray(itsVertexArrays[theSlot]);
        switch (theSlot) {
            case 0:
                // The pointer argument is a byte offset into the element buffer held by the vertex
                // array: 1008 bytes skip 504 two-byte indices, and the 1536 after them make 512
                // triangles.
                glDrawElementsInstanced(GL_TRIANGLES, 1536, GL_UNSIGNED_SHORT,
                    (const void *)(uintptr_t)1008, itsInstances[theSlot]);
                break;
            case 1:
            case 2:
                // A strip of 130 vertices gives 128 triangles; the weights change the colouring,
                // not the shape.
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

GLuint Floor::MakeProgram(const char *aPrefix)
{
    // Both programs share this vertex stage and the same attribute locations, so a vertex array
    // works with either.
    GLuint theVertex = Compile(GL_VERTEX_SHADER, "#version 150\n", kFloorVertexShader);
    GLuint theFragment = Compile(GL_FRAGMENT_SHADER, aPrefix, kFloorFragmentShader);
    GLuint theProgram = glCreateProgram();
    glAttachShader(theProgram, theVertex);
    glAttachShader(theProgram, theFragment);
    // The index is the location. A mat4 attribute fills four locations in a row, so insMVP at 3
    // takes 3 to 6, and the null entries keep insScale at 7 and insHues at 11.
    const char *const theAttributes[] = {"atrPosition", "atrNormal", "atrWeight", "insMVP", nullptr,
        nullptr, nullptr, "insScale", "insDiffuse", "insSpecular", "insColor", "insHues"};
    for (GLuint i = 0; i < 12; i++)
        if (theAttributes[i])
            glBindAttribLocation(theProgram, i, theAttributes[i]);
    // Attribute bindings take effect at link, so they have to come before it.
    glLinkProgram(theProgram);
    glDeleteShader(theVertex);
    glDeleteShader(theFragment);
    return theProgram;
}

void Floor::MakeVertexArray(int aSlot)
{
    const GraphicsDataGL *g = itsGraphics;
    glGenVertexArrays(1, &itsVertexArrays[aSlot]);
    glBindVertexArray(itsVertexArrays[aSlot]);
    // The game's own mesh buffers, in the game's layouts.
    const MeshBuffersGL &b = g->itsVertexBuffers;
    // Indexed by slot, in the order RecordDraw numbers them. Both tube slots read the same buffer.
    const GLuint theMeshBuffers[5] = {b.itsBall, b.itsTube, b.itsTube, b.itsSquare, b.itsGoal};
    glBindBuffer(GL_ARRAY_BUFFER, theMeshBuffers[aSlot]);
    if (aSlot == 0) {
        glEnableVertexAttribArray(0);
        // Position and normal read the same 16-byte vertex: the ball's xyz serves as its normal
        // too.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
        // The element buffer binding is stored in the vertex array, so it must be made while that
        // array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->itsIndexBuffers.itsBall);
    } else if (aSlot <= 2) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (const void *)16);
        // A tube vertex is 32 bytes: position at 0, normal at 16, weight at 28. Slot 1 leaves the
        // weight out, as its program ignores the hue.
        if (aSlot == 2) {
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 32, (const void *)28);
        }
    } else {
        glEnableVertexAttribArray(0);
        // With three floats given, GL fills in w as 1, which the vertex shader passes on to the
        // matrix.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, (const void *)12);
    }
    // Each attribute keeps the buffer bound when its pointer is set, so the mesh attributes above
    // stay with the mesh and those below read the instances.
    glBindBuffer(GL_ARRAY_BUFFER, itsInstanceBuffers[aSlot]);
    const GLsizei theStride = kFloatsPerInstance * sizeof(float);
    for (GLuint i = 0; i < 4; i++) {
        glEnableVertexAttribArray(3 + i);
        // One matrix column per location; column 2 is location 5 at byte 32. The divisor of 1
        // moves on once per instance instead of once per vertex.
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, theStride,
            (const void *)(uintptr_t)(4 * i * sizeof(float)));
        glVertexAttribDivisor(3 + i, 1);
    }
    for (GLuint i = 0; i < 5; i++) {
        glEnableVertexAttribArray(7 + i);
        // Four vectors of three floats, then the two hues: for i = 4 that is location 11 at float
        // 28, byte 112.
        glVertexAttribPointer(7 + i, i < 4 ? 3 : 2, GL_FLOAT, GL_FALSE, theStride,
            (const void *)(uintptr_t)((16 + 3 * i) * sizeof(float)));
        glVertexAttribDivisor(7 + i, 1);
    }
}

}  // namespace RenderBench
