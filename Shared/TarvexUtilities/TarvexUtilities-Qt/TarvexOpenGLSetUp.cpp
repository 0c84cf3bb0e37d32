// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexOpenGLSetUp.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

void PrepareToolkitForOpenGL(void)
{
    // Without this, Qt aborts when a thread other than the one the context belongs to makes it
    // current.
    QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    QSurfaceFormat theDefault;
    theDefault.setVersion(3, 3);
    theDefault.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(theDefault);
}
