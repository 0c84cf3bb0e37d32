// SPDX-License-Identifier: GPL-3.0-or-later
// The colour lit at the vertices (Kesmor-FlatLight.vs), the same all over.

flat in vec3 varColor;

void main()
{
    gl_FragColor = vec4(varColor, 1.0);
}
