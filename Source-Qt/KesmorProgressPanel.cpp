// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorProgressPanel.h"

#include "KesmorProgress.h"
#include "TarvexLanguage.h"
#include "TarvexStringQt.h"
#include "TarvexUserDefaults.h"
#include "TarvexViewQt.h"

#include <QAccessible>

#include <cmath>

namespace {

// Shows the moves, clock, best time and solved message as labels, and keeps the best time for each
// maze size. A model change goes to modelDidChange, which notes a fresh solve once, then has
// update rewrite the labels and starts or stops the clock timer. Between model changes the
// single-shot timer rewrites only the clock line and arms itself again. The model is read through
// ReadProgress, which copies the values under the lock so that the labels are set without it.
const double kLineHeight = 18.0;  // one line at 13 px
const double kSolvedHeight = 86.0;  // five lines

QString Localized(const Char16 *aKey)
{
    return GetQStringFromZeroTerminatedString(GetLocalizedText(aKey));
}

// The progress as the lines show it, read under the lock.
struct ProgressReading {
    unsigned int itsMazeSize;
    unsigned int itsMoves;
    bool itsSolved, itsAssisted, itsClockRunning;
    double itsSeconds;
};

// One lock for the whole reading, so the moves, the solved flag and the time belong to the same
// moment.
ProgressReading ReadProgress(TarvexModel &aModel)
{
    ModelDataLock theModelData(aModel);
    const ModelData *md = theModelData.get();
    return {md->itsMazeSize, md->itsProgress.itsMoves, md->itsMazeIsSolved,
        md->itsProgress.itsAssisted, ProgressClockIsRunning(md),
        GetProgressClockSeconds(md, TarvexViewQt::CurrentTime())};
}

}  // namespace

KesmorProgressPanel::KesmorProgressPanel(std::shared_ptr<TarvexModel> aModel,
    TarvexAutoresizingView *aPanel, double aLeft, double aTop, double aWidth)
    : itsModel(std::move(aModel))
{
    const double x = aLeft;
    // y runs upwards, so a line's frame starts one line height below its top. With aTop 300 the
    // three lines start at 282, 264 and 246, and the solved message at 300 - 54 - 8 - 86 = 152.
    itsMovesLabel = addLine(aPanel, "moves", {x, aTop - kLineHeight, aWidth, kLineHeight}, false);
    itsClockLabel =
        addLine(aPanel, "clock", {x, aTop - 2 * kLineHeight, aWidth, kLineHeight}, false);
    itsBestTimeLabel =
        addLine(aPanel, "best time", {x, aTop - 3 * kLineHeight, aWidth, kLineHeight}, false);
    itsSolvedLabel = addLine(aPanel, "solved message",
        {x, aTop - 3 * kLineHeight - 8 - kSolvedHeight, aWidth, kSolvedHeight}, true);

    // The maze size is the index itself, so entries 0 and 1 stay at -1.
    for (unsigned int theSize = 2; theSize <= 4; theSize++)
        itsBestTimes[theSize] = GetUserPrefCount(BestTimeKey(theSize));
    // Only while the clock runs: the game at rest wakes for nothing. Precise,
    // as a coarse timer may fire before the second it waits for and wake
    // twice for it.
    itsClockTimer.setSingleShot(true);
    itsClockTimer.setTimerType(Qt::PreciseTimer);
    connect(&itsClockTimer, &QTimer::timeout, this, [this] {
        updateClockLine();
        armClockTimer();
    });
}

QLabel *KesmorProgressPanel::addLine(
    TarvexAutoresizingView *aPanel, const char *aName, const TarvexRect &aFrame, bool aWrap)
{
    QLabel *theLabel = new QLabel;
    theLabel->setObjectName(aName);
    QFont theFont = aPanel->font();
    theFont.setPixelSize(13);
    // Only the solved message wraps, and the same flag makes it bold.
    theFont.setBold(aWrap);
    theLabel->setFont(theFont);
    theLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    theLabel->setWordWrap(aWrap);
    aPanel->addAutoresizingChild(theLabel, aFrame);
    return theLabel;
}

// The null result also serves as the test for a size that has a best time. Callers check it before
// indexing itsBestTimes, which keeps a size above 4 from reading past the array.
const Char16 *KesmorProgressPanel::BestTimeKey(unsigned int aMazeSize)
{
    switch (aMazeSize) {
        case 2:
            return u"best time 2";
        case 3:
            return u"best time 3";
        case 4:
            return u"best time 4";
        default:
            return nullptr;
    }
}

QString KesmorProgressPanel::ClockText(double aSeconds)
{
    // Rounded down, as a clock shows only seconds that have passed: 65.9 gives "1:05". Zero or
    // less gives "0:00". Minutes have no upper limit, so 3700 s reads "61:40".
    const long long theSeconds = aSeconds > 0.0 ? (long long)std::floor(aSeconds) : 0;
    return QString("%1:%2").arg(theSeconds / 60).arg(theSeconds % 60, 2, 10, QChar('0'));
}

QString KesmorProgressPanel::TimeText(long long aMilliseconds)
{
    // Cut to tenths, not rounded: 65390 ms is 653 tenths, so 653 / 600 = 1 minute, 65 % 60 = 5
    // seconds and 3 tenths, "1:05.3". Likewise 59990 ms stays "0:59.9".
    const long long theTenths = aMilliseconds > 0 ? aMilliseconds / 100 : 0;
    return QString("%1:%2.%3")
        .arg(theTenths / 600)
        .arg(theTenths / 10 % 60, 2, 10, QChar('0'))
        .arg(theTenths % 10);
}

void KesmorProgressPanel::modelDidChange()
{
    const ProgressReading p = ReadProgress(*itsModel);
    if (!p.itsSolved) {
        // A new maze, a restart, or the winning move undone.
        itsSolveIsNoted = false;
    } else if (!itsSolveIsNoted && BestTimeKey(p.itsMazeSize) != nullptr) {
        // Noted once per solve: later changes while the maze stays solved neither check the best
        // time again nor alter the message's time and moves.
        itsSolveIsNoted = true;
        itsSolveIsToBeTold = true;
        itsSolvedTime = std::llround(p.itsSeconds * 1000.0);
        itsSolvedMoves = p.itsMoves;
        itsSolvedVerdict = nullptr;
        long long &theBest = itsBestTimes[p.itsMazeSize];
        // A solve with help never replaces the best time, however fast it was.
        if (p.itsAssisted) {
            itsSolvedVerdict = u"SolvedAssisted";
        } else if (theBest < 0 || itsSolvedTime < theBest) {
            theBest = itsSolvedTime;
            SetUserPrefCount(BestTimeKey(p.itsMazeSize), theBest);
            itsSolvedVerdict = u"SolvedNewBest";
        }
    }
    // Comes after the solve is noted, because update takes the message and the best time from the
    // fields set above.
    update();
    if (p.itsClockRunning)
        armClockTimer();
    else
        itsClockTimer.stop();
}

void KesmorProgressPanel::update()
{
    const ProgressReading p = ReadProgress(*itsModel);
    const bool theShown = p.itsMazeSize != 0;
    for (QLabel *theLabel : {itsMovesLabel, itsClockLabel, itsBestTimeLabel})
        theLabel->setVisible(theShown);
    itsMovesLabel->setText(Localized(u"MovesLine").arg(p.itsMoves));
    itsClockLabel->setText(Localized(u"ClockLine").arg(ClockText(p.itsSeconds)));
    // A size without a key, such as 0 before there is a maze, counts as having no best time.
    const long long theBest =
        BestTimeKey(p.itsMazeSize) != nullptr ? itsBestTimes[p.itsMazeSize] : -1;
    itsBestTimeLabel->setText(theBest >= 0 ? Localized(u"BestTimeLine").arg(TimeText(theBest))
                                           : Localized(u"NoBestTimeLine"));

    QString theSolvedText;
    if (itsSolveIsNoted) {
        theSolvedText =
            Localized(u"SolvedMessage").arg(TimeText(itsSolvedTime)).arg(itsSolvedMoves);
        // The verdict is kept as a text key, not as finished text, so a later update shows it in
        // the language then current.
        if (itsSolvedVerdict != nullptr)
            theSolvedText += "\n" + Localized(itsSolvedVerdict);
    }
    itsSolvedLabel->setText(theSolvedText);
    itsSolvedLabel->setVisible(theShown && itsSolveIsNoted);
    if (itsSolveIsNoted && itsSolveIsToBeTold) {
        // Cleared first, so that a later update, for a change of language say, does not announce
        // the same solve again.
        itsSolveIsToBeTold = false;
        // Told to a screen reader as it appears: the label's name and
        // description are the message, and the change is an alert (Qt 6.4
        // has no announcement of its own).
        itsSolvedLabel->setAccessibleName(theSolvedText);
        itsSolvedLabel->setAccessibleDescription(theSolvedText);
        for (QAccessible::Event theType :
            {QAccessible::NameChanged, QAccessible::DescriptionChanged, QAccessible::Alert}) {
            QAccessibleEvent theEvent(itsSolvedLabel, theType);
            QAccessible::updateAccessibility(&theEvent);
        }
    }
}

void KesmorProgressPanel::updateClockLine()
{
    itsClockLabel->setText(
        Localized(u"ClockLine").arg(ClockText(ReadProgress(*itsModel).itsSeconds)));
}

void KesmorProgressPanel::armClockTimer()
{
    const ProgressReading p = ReadProgress(*itsModel);
    if (!p.itsClockRunning) {
        itsClockTimer.stop();
        return;
    }
    // Just past the next whole second, so each tick shows a new one.
    const long long theMilliseconds = std::llround(p.itsSeconds * 1000.0);
    // At 3250 ms this waits 1000 - 250 + 10 = 760 ms and wakes at about 4.01 s, when the line
    // reads "0:04". The extra 10 ms keeps the wake-up past the boundary, where the rounded-down
    // seconds have changed.
    itsClockTimer.start((int)(1000 - theMilliseconds % 1000) + 10);
}

bool KesmorProgressPanel::hasBestTimes() const
{
    // 0 would count as a time; only a negative entry means none.
    for (unsigned int theSize = 2; theSize <= 4; theSize++)
        if (itsBestTimes[theSize] >= 0)
            return true;
    return false;
}

void KesmorProgressPanel::clearBestTimes()
{
    for (unsigned int theSize = 2; theSize <= 4; theSize++) {
        // Both copies are cleared: the settings for the next start, the array for the lines shown
        // now.
        SetUserPrefCount(BestTimeKey(theSize), -1);
        itsBestTimes[theSize] = -1;
    }
    update();
}
