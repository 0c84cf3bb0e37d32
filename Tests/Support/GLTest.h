// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the tests that need GL, on the headless context.
#pragma once

#include "HeadlessGL.h"

#include <gtest/gtest.h>

// Base of every test that needs GL: the context is current for each test and
// no GL error is left pending from the one before.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HeadlessGL::MakeCurrent()) << "no headless OpenGL 3.3 core context";
        while (glGetError() != GL_NO_ERROR) { }
    }
};
