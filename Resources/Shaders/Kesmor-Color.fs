// SPDX-License-Identifier: GPL-3.0-or-later
// Diffuse light with a modest ambient share, and a specular highlight.

in vec3 varNormal;

uniform vec3 uniColor;
uniform vec3 uniDiffuseEvaluator;
uniform vec3 uniSpecularEvaluator;

const float kAmbient = 0.3;
const float kSpecularStrength = 0.35;
const float kSpecularExponent = 40.0;

void main()
{
    vec3 theNormal = normalize(varNormal);
    float theDiffuse = max(dot(theNormal, uniDiffuseEvaluator), 0.0);
    float theSpecular = pow(max(dot(theNormal, uniSpecularEvaluator), 0.0), kSpecularExponent);
    vec3 theColor = uniColor * (kAmbient + (1.0 - kAmbient) * theDiffuse)
        + vec3(kSpecularStrength * theSpecular);
    gl_FragColor = vec4(min(theColor, vec3(1.0)), 1.0);
}
