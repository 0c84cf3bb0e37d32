// SPDX-License-Identifier: GPL-3.0-or-later
// Kesmor-Color.fs for the window's moving picture: the same light, with the
// highlight's 40th power taken by multiplications, which software GL runs
// far faster than its general power function.

in vec3 varNormal;

uniform vec3 uniColor;
uniform vec3 uniDiffuseEvaluator;
uniform vec3 uniSpecularEvaluator;

const float kAmbient = 0.3;
const float kSpecularStrength = 0.35;

void main()
{
    vec3 theNormal = normalize(varNormal);
    float theDiffuse = max(dot(theNormal, uniDiffuseEvaluator), 0.0);
    float s = max(dot(theNormal, uniSpecularEvaluator), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s32 = s8 * s8 * s8 * s8;
    vec3 theColor = uniColor * (kAmbient + (1.0 - kAmbient) * theDiffuse)
        + vec3(kSpecularStrength * (s32 * s8));
    gl_FragColor = vec4(min(theColor, vec3(1.0)), 1.0);
}
