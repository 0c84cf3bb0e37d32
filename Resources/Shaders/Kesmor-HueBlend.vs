// SPDX-License-Identifier: GPL-3.0-or-later
// The w tracks: a tube whose colour runs from one w-level's hue to the next.

in vec4 atrPosition;
in vec3 atrNormal;
in float atrWeight;

uniform vec3 uniScaleFactors;
uniform mat4 uniModelViewMatrix;
uniform mat4 uniModelViewProjectionMatrix;
uniform float uniHueA;
uniform float uniHueB;

out vec3 varNormal;
out float varHue;

void main()
{
    varNormal = atrNormal;
    varHue = mix(uniHueA, uniHueB, atrWeight);
    gl_Position = uniModelViewProjectionMatrix * vec4(atrPosition.xyz * uniScaleFactors, atrPosition.w);
}
