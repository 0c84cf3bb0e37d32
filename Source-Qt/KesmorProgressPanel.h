// SPDX-License-Identifier: GPL-3.0-or-later
// The game's progress in the control panel, below the empty view's hint and
// as wide: the moves, the clock (minutes and seconds), the best time for the
// maze's size, and once the maze is solved the solved message (the time, the
// moves, and whether it is a new best time or help was used), told to a
// screen reader as it appears. The lines follow the model only when the view
// says that what they show changed; the clock's one-second timer runs only
// while the clock runs. The best times live in the settings file, one
// integer of milliseconds per maze size. Main thread only.
#pragma once

#include "TarvexModel.h"
#include "TarvexTypes.h"
#include "TarvexViewGeometry.h"

#include <QLabel>
#include <QObject>
#include <QTimer>

#include <memory>

class KesmorProgressPanel : public QObject {
    Q_OBJECT
public:
    // Adds the lines to aPanel, aWidth wide from aLeft, their top aTop
    // points above its bottom (y upwards); reads the best times.
    KesmorProgressPanel(std::shared_ptr<TarvexModel> aModel, TarvexAutoresizingView *aPanel,
        double aLeft, double aTop, double aWidth);

    // The model changed what the lines show: a solve has its best time
    // checked (and kept when better), and the timer follows the clock.
    void modelDidChange();
    // The lines as the model and the language are now.
    void update();

    bool hasBestTimes() const;
    void clearBestTimes();

    QLabel *movesLabel() const { return itsMovesLabel; }
    QLabel *clockLabel() const { return itsClockLabel; }
    QLabel *bestTimeLabel() const { return itsBestTimeLabel; }
    QLabel *solvedLabel() const { return itsSolvedLabel; }
    const QTimer &clockTimer() const { return itsClockTimer; }

    // The settings key of a maze size's best time; null for another size.
    static const Char16 *BestTimeKey(unsigned int aMazeSize);
    // A clock's reading as minutes and seconds ("1:05"), and a time with its tenths ("1:05.3").
    static QString ClockText(double aSeconds);
    static QString TimeText(long long aMilliseconds);

private:
    QLabel *addLine(
        TarvexAutoresizingView *aPanel, const char *aName, const TarvexRect &aFrame, bool aWrap);
    void updateClockLine();
    void armClockTimer();

    std::shared_ptr<TarvexModel> itsModel;
    QLabel *itsMovesLabel = nullptr;
    QLabel *itsClockLabel = nullptr;
    QLabel *itsBestTimeLabel = nullptr;
    QLabel *itsSolvedLabel = nullptr;
    QTimer itsClockTimer;
    // The solve being shown: its best time checked, its time, moves and
    // verdict (new best, help used, or neither) kept for its message.
    bool itsSolveIsNoted = false;
    bool itsSolveIsToBeTold = false;  // to a screen reader, once
    long long itsSolvedTime = 0;
    unsigned int itsSolvedMoves = 0;
    const Char16 *itsSolvedVerdict = nullptr;
    // The best times by maze size as the settings file holds them; -1 for none.
    long long itsBestTimes[5] = {-1, -1, -1, -1, -1};
};
