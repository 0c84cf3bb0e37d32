// The main of the window tests: a real QApplication, set up as the game's
// main sets it up, around the GoogleTest run.
#include <QApplication>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    QApplication theApplication(argc, argv);
    return RUN_ALL_TESTS();
}
