// SPDX-License-Identifier: GPL-3.0-or-later
// A surface of one colour: tracks, nodes, the ball, the goal and the walls.
// Lighting happens per fragment, in mesh coordinates, where the evaluators
// already point.

in vec4 atrPosition;
in vec3 atrNormal;

uniform vec3 uniScaleFactors;
uniform mat4 uniModelViewMatrix;
uniform mat4 uniModelViewProjectionMatrix;

out vec3 varNormal;

void main()
{
    varNormal = atrNormal;
    gl_Position = uniModelViewProjectionMatrix * vec4(atrPosition.xyz * uniScaleFactors, atrPosition.w);
}
