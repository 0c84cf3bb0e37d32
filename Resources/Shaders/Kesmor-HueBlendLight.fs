// SPDX-License-Identifier: GPL-3.0-or-later
// Kesmor-HueBlend.fs for the window's moving picture: the same light, with
// the highlight's 40th power taken by multiplications.

in vec3 varNormal;
in float varHue;

// Never set: it reads texture unit 0, where the hue texture is bound.
uniform sampler2D uniHueTexture;
uniform vec3 uniDiffuseEvaluator;
uniform vec3 uniSpecularEvaluator;

const float kAmbient = 0.3;
const float kSpecularStrength = 0.35;

void main()
{
    // Texel i holds hue i/256 at its centre.
    vec3 theHueColor = texture(uniHueTexture, vec2(varHue + 0.5 / 256.0, 0.5)).rgb;
    vec3 theNormal = normalize(varNormal);
    float theDiffuse = max(dot(theNormal, uniDiffuseEvaluator), 0.0);
    float s = max(dot(theNormal, uniSpecularEvaluator), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s32 = s8 * s8 * s8 * s8;
    vec3 theColor = theHueColor * (kAmbient + (1.0 - kAmbient) * theDiffuse)
        + vec3(kSpecularStrength * (s32 * s8));
    gl_FragColor = vec4(min(theColor, vec3(1.0)), 1.0);
}
