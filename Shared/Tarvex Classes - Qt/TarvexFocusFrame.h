// SPDX-License-Identifier: GPL-3.0-or-later
// A thin frame along the inside of a window's edges that says the window has
// the keyboard. The window's own surface is left alone: the frame is four
// child windows of its own over the edges, so whatever the window draws, and
// every picture it makes off screen, stays as it was. Clicks go through the
// frame to the window beneath.
#pragma once

#include <QColor>
#include <QRasterWindow>

#include <array>
#include <memory>

class TarvexFocusFrame {
public:
    explicit TarvexFocusFrame(QWindow *aWindow);
    ~TarvexFocusFrame();

    void setColor(const QColor &aColor);
    QColor color() const { return itsColor; }
    void setShown(bool aShown);
    bool isShown() const { return itsShown; }
    // Follows the window's size; call from its resize handler.
    void layOut();

    // Points.
    static constexpr int kWidth = 2;

private:
    class Strip;

    QWindow *itsWindow;
    std::array<std::unique_ptr<Strip>, 4> itsStrips;
    QColor itsColor;
    bool itsShown = false;
};
