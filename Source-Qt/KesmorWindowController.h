// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window: the game view on the left and, on the right, a light
// blue control panel 352 points wide with the three new-maze buttons and the
// 4D shear slider with its caption.
#pragma once

#include "TarvexDoubleSlider.h"
#include "TarvexViewGeometry.h"
#include "TarvexWindowController.h"

#include <QLabel>
#include <QPushButton>

class KesmorGameView;

class KesmorWindowController : public TarvexWindowController {
    Q_OBJECT
public:
    KesmorWindowController() = default;

    // Runs the generic set-up, then colours the window and sets its minimum size.
    bool init();

    void createSubviews() override;
    void windowWillClose() override;
    QRect windowWillUseStandardFrame(const QRect &aDefaultFrame) override;
    void windowDidResize() override;
    bool validateMenuItem(const QAction *anItem) const override;
    void languageDidChange() override;

    void resetMaze(QObject *aSender);
    void toggleFullScreen();
    void set4DShearFactor(QObject *aSender);

    // The two views' frames as last laid out (points, y upwards).
    TarvexRect gameViewFrame() const { return itsGameViewFrame; }
    TarvexRect controlPanelFrame() const { return itsControlPanelFrame; }

    KesmorGameView *gameView() const { return itsKesmorGameView; }
    QPushButton *resetButton(int anIndex) const { return itsResetButtons[anIndex]; }
    TarvexDoubleSlider *shearSlider() const { return its4DShearFactorSlider; }
    QLabel *shearLabel() const { return its4DShearFactorLabel; }
    QWidget *controlPanel() const { return itsControlPanelView; }

    // Lays the game view and the panel out for a content width and height.
    static void LayOutViews(
        double aWidth, double aHeight, TarvexRect *aGameViewFrame, TarvexRect *aPanelFrame);
    // The zoomed content rectangle for a default content rectangle.
    static QRect StandardContentRect(const QRect &aDefaultContent);

private:
    void applyFrames();

    KesmorGameView *itsKesmorGameView = nullptr;
    TarvexAutoresizingView *itsControlPanelView = nullptr;
    QPushButton *itsResetButtons[3] = {nullptr, nullptr, nullptr};
    TarvexDoubleSlider *its4DShearFactorSlider = nullptr;
    QLabel *its4DShearFactorLabel = nullptr;
    TarvexRect itsGameViewFrame {0, 0, 0, 0};
    TarvexRect itsControlPanelFrame {0, 0, 0, 0};
};
