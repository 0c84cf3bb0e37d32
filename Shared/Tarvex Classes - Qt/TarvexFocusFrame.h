// SPDX-License-Identifier: GPL-3.0-or-later
// A thin frame along the inside of a window's edges that says the window has
// the keyboard. The window's own surface is left alone: the frame is four
// child windows of its own over the edges, so whatever the window draws, and
// every picture it makes off screen, stays as it was. Clicks go through the
// frame to the window beneath.
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QPointer>
#include <QRasterWindow>

#include <array>
#include <initializer_list>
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

    // The contrast ratio of two colours as the WCAG define it: 1 to 21.
    static double ContrastRatio(const QColor &aColor, const QColor &anOther);
    // aColor, darkened as little as needed to reach aRatio against every
    // background (or black when no shade of it does).
    static QColor ContrastingColor(
        const QColor &aColor, std::initializer_list<QColor> aBackgrounds, double aRatio);

private:
    class Strip;

    QWindow *itsWindow;
    std::array<std::unique_ptr<Strip>, 4> itsStrips;
    QColor itsColor;
    bool itsShown = false;
};

// A ring around a widget of the window's widgets while it has the keyboard
// and the keyboard is in use there (Tab, Shift+Tab, a shortcut, or one of
// its keys); a click on it takes the ring away, so a player who only uses
// the mouse never sees it. The ring lies just outside the widget, where the
// style leaves a focus frame's margin, and lets clicks through. As a focus
// frame it is no object of its own to a screen reader.
class TarvexFocusRing : public QFocusFrame {
    Q_OBJECT
public:
    explicit TarvexFocusRing(QWidget *aControl);

    bool isRinging() const { return widget() != nullptr; }
    QColor color() const { return itsColor; }
    // The ring's colour for a control's palette: its highlight, dark enough
    // against the panel and the control's face.
    static QColor ColorFor(const QPalette &aPalette);

    static constexpr int kWidth = TarvexFocusFrame::kWidth;

protected:
    void paintEvent(QPaintEvent *anEvent) override;
    void resizeEvent(QResizeEvent *anEvent) override;

private:
    class Watcher;
    void followControl();

    QPointer<QWidget> itsControl;
    QColor itsColor;
    bool itsKeyboardIsInUse = false;  // since the control last had the mouse
};
