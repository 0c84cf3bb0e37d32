// SPDX-License-Identifier: GPL-3.0-or-later
// What the toolkit needs before the QApplication exists so that the game's
// views can draw: the display-link thread makes a view's context current
// while it holds the lock, and every surface asks for OpenGL 3.3 core.
#pragma once

void PrepareToolkitForOpenGL(void);
