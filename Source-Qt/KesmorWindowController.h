// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window: the game view on the left and, on the right, a light
// blue control panel 352 points wide with the three new-maze buttons and the
// 4D shear slider with its caption, under them a hint for a new player
// while no maze is shown, and below that the game's progress
// (KesmorProgressPanel) once a maze is shown.
#pragma once

#include "TarvexDoubleSlider.h"
#include "TarvexTypes.h"
#include "TarvexViewGeometry.h"
#include "TarvexWindowController.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

class KesmorGameView;
class KesmorProgressPanel;

class KesmorWindowController : public TarvexWindowController {
    Q_OBJECT
public:
    KesmorWindowController();
    ~KesmorWindowController() override;

    // Runs the generic set-up, then colours the window and sets its minimum size.
    bool init();

    void createSubviews() override;
    void windowWillClose() override;
    QRect windowWillUseStandardFrame(const QRect &aDefaultFrame) override;
    void windowDidResize() override;
    void windowDidMiniaturize() override;
    void windowDidDeminiaturize() override;
    void windowWillBeginSheet() override;
    void windowDidEndSheet() override;
    void languageDidChange() override;

    // The window's commands besides the image ones. A new maze's command
    // acts as a press of that size's button (null for a size with none).
    TarvexCommand *newMazeCommand(int aMazeSize) const;
    TarvexCommand *restartCommand() const { return itsRestartCommand; }
    TarvexCommand *undoCommand() const { return itsUndoCommand; }
    TarvexCommand *redoCommand() const { return itsRedoCommand; }
    TarvexCommand *hintCommand() const { return itsHintCommand; }
    TarvexCommand *showBallAndGoalCommand() const { return itsShowBallAndGoalCommand; }
    TarvexCommand *fullScreenCommand() const { return itsFullScreenCommand; }
    TarvexCommand *clearBestTimesCommand() const { return itsClearBestTimesCommand; }

    void resetMaze(QObject *aSender);
    void toggleFullScreen();
    void set4DShearFactor(QObject *aSender);
    void restartMaze();
    void undoMove();
    void redoMove();
    void showHint();
    void showBallAndGoal();
    // Asks first, in a panel on the window; the answer clears them or not.
    void clearBestTimes();

    // The two views' frames as last laid out (points, y upwards).
    TarvexRect gameViewFrame() const { return itsGameViewFrame; }
    TarvexRect controlPanelFrame() const { return itsControlPanelFrame; }

    KesmorGameView *gameView() const { return itsKesmorGameView; }
    QPushButton *resetButton(int anIndex) const { return itsResetButtons[anIndex]; }
    QPushButton *resetButtonOfSize(int aMazeSize) const;  // null for a size with no button
    TarvexDoubleSlider *shearSlider() const { return its4DShearFactorSlider; }
    QLabel *shearLabel() const { return its4DShearFactorLabel; }
    QWidget *controlPanel() const { return itsControlPanelView; }
    // The line that tells a new player what to do; hidden once a maze is shown.
    QLabel *emptyViewHint() const { return itsEmptyViewHint; }
    bool mazeIsShown() const;
    // The moves, clock, best time and solved message.
    KesmorProgressPanel *progressPanel() const { return itsProgressPanel.get(); }

    // The keys of the window's commands, wherever they live.
    static QList<QKeySequence> FullScreenKeys();
    static QList<QKeySequence> NewMazeKeys(int aMazeSize);
    static QList<QKeySequence> RestartKeys();
    static QList<QKeySequence> UndoKeys();
    static QList<QKeySequence> RedoKeys();
    static QList<QKeySequence> HintKeys();
    static QList<QKeySequence> ShowBallAndGoalKeys();

    // Lays the game view and the panel out for a content width and height.
    static void LayOutViews(
        double aWidth, double aHeight, TarvexRect *aGameViewFrame, TarvexRect *aPanelFrame);
    // The zoomed content rectangle for a default content rectangle.
    static QRect StandardContentRect(const QRect &aDefaultContent);

private:
    void applyFrames();
    // The hint and the commands follow the model's maze.
    void mazeDidChange();
    // The clock stands still while the application is inactive, the window
    // minimised or a panel up.
    void updateClockPause();
    // When each of the game's commands can act.
    bool canRestart() const;
    bool canUndo() const;
    bool canRedo() const;
    bool canShowHint() const;
    bool canShowBallAndGoal() const;

    KesmorGameView *itsKesmorGameView = nullptr;
    TarvexAutoresizingView *itsControlPanelView = nullptr;
    QPushButton *itsResetButtons[3] = {nullptr, nullptr, nullptr};
    TarvexDoubleSlider *its4DShearFactorSlider = nullptr;
    QLabel *its4DShearFactorLabel = nullptr;
    QLabel *itsEmptyViewHint = nullptr;
    std::unique_ptr<KesmorProgressPanel> itsProgressPanel;
    // Owned by this controller, as all its commands.
    TarvexCommand *itsNewMazeCommands[3] = {nullptr, nullptr, nullptr};
    TarvexCommand *itsRestartCommand = nullptr;
    TarvexCommand *itsUndoCommand = nullptr;
    TarvexCommand *itsRedoCommand = nullptr;
    TarvexCommand *itsHintCommand = nullptr;
    TarvexCommand *itsShowBallAndGoalCommand = nullptr;
    TarvexCommand *itsFullScreenCommand = nullptr;
    TarvexCommand *itsClearBestTimesCommand = nullptr;
    int itsSheetsUp = 0;  // the panels up on the window
    TarvexRect itsGameViewFrame {0, 0, 0, 0};
    TarvexRect itsControlPanelFrame {0, 0, 0, 0};
};
