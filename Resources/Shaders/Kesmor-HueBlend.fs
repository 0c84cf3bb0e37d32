// SPDX-License-Identifier: GPL-3.0-or-later
// The colour of the interpolated hue from the hue texture, lit like the
// one-colour surfaces.

in vec3 varNormal;
in float varHue;

// Never set: it reads texture unit 0, where the hue texture is bound.
uniform sampler2D uniHueTexture;
uniform vec3 uniDiffuseEvaluator;
uniform vec3 uniSpecularEvaluator;

const float kAmbient = 0.3;
const float kSpecularStrength = 0.35;
const float kSpecularExponent = 40.0;

void main()
{
    // Texel i holds hue i/256 at its centre.
    vec3 theHueColor = texture(uniHueTexture, vec2(varHue + 0.5 / 256.0, 0.5)).rgb;
    vec3 theNormal = normalize(varNormal);
    float theDiffuse = max(dot(theNormal, uniDiffuseEvaluator), 0.0);
    float theSpecular = pow(max(dot(theNormal, uniSpecularEvaluator), 0.0), kSpecularExponent);
    vec3 theColor = theHueColor * (kAmbient + (1.0 - kAmbient) * theDiffuse)
        + vec3(kSpecularStrength * theSpecular);
    gl_FragColor = vec4(min(theColor, vec3(1.0)), 1.0);
}
