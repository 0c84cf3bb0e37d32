// SPDX-License-Identifier: GPL-3.0-or-later
// Flat surfaces (the box's walls, the goal's frame) in the window's moving
// picture: their normal is the same at every vertex, so the light of
// Kesmor-Color.fs is worked out once per vertex instead of per fragment.

in vec4 atrPosition;
in vec3 atrNormal;

uniform vec3 uniColor;
uniform vec3 uniScaleFactors;
uniform mat4 uniModelViewMatrix;
uniform mat4 uniModelViewProjectionMatrix;
uniform vec3 uniDiffuseEvaluator;
uniform vec3 uniSpecularEvaluator;

const float kAmbient = 0.3;
const float kSpecularStrength = 0.35;
const float kSpecularExponent = 40.0;

flat out vec3 varColor;

void main()
{
    vec3 theNormal = normalize(atrNormal);
    float theDiffuse = max(dot(theNormal, uniDiffuseEvaluator), 0.0);
    float theSpecular = pow(max(dot(theNormal, uniSpecularEvaluator), 0.0), kSpecularExponent);
    vec3 theColor = uniColor * (kAmbient + (1.0 - kAmbient) * theDiffuse)
        + vec3(kSpecularStrength * theSpecular);
    varColor = min(theColor, vec3(1.0));
    gl_Position = uniModelViewProjectionMatrix * vec4(atrPosition.xyz * uniScaleFactors, atrPosition.w);
}
