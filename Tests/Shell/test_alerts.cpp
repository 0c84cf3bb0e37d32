// SPDX-License-Identifier: GPL-3.0-or-later
// ErrorMessage and FatalError on the real alert: the heading and text, and
// the hand-over from another thread that waits until the user dismisses it.
#include "TarvexAlertsQt.h"
#include "TarvexFailures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// The alert runs its own modal loop, so it is found and answered from a
// timer that fires inside that loop.
void AnswerNextAlert(std::function<void(QMessageBox *)> anInspection)
{
    // Call this before the alert opens. The timer is on the heap because it has to outlive this
    // function; it deletes itself once it has answered one alert, and until then looks again every
    // 20 ms.
    QTimer *theTimer = new QTimer;
    theTimer->setInterval(20);
    // Both captures are copies, since the function has returned by the time the timer fires.
    QObject::connect(theTimer, &QTimer::timeout, [theTimer, anInspection] {
        QMessageBox *theBox = nullptr;
        for (QWidget *theWidget : QApplication::topLevelWidgets())
            if (QMessageBox *theCandidate = qobject_cast<QMessageBox *>(theWidget))
                if (theCandidate->isVisible())
                    theBox = theCandidate;
        if (theBox == nullptr)
            return;
        // Stopped before the inspection and the click, so that no later tick can answer a second
        // alert.
        theTimer->stop();
        // The timer is still inside its own signal here. A plain delete would destroy this lambda
        // and its captures while they are in use.
        theTimer->deleteLater();
        // The inspection comes first because the click dismisses the box.
        anInspection(theBox);
        theBox->buttons().first()->click();
    });
    theTimer->start();
}

void ProcessEventsUntil(const std::function<bool()> &aCondition)
{
    // After ten seconds this returns with the condition still false, so callers have to check the
    // outcome themselves.
    auto theDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!aCondition() && std::chrono::steady_clock::now() < theDeadline)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Alerts : public ::testing::Test {
protected:
    void SetUp() override { InstallAlertPresenter(); }
    void TearDown() override { SetErrorPresenter(nullptr); }
};

TEST_F(Alerts, AnotherThreadWaitsUntilTheAlertIsDismissedOnTheMainThread)
{
    // Atomic because the worker sets it while the main thread reads it. The strings need no such
    // care: the inspection runs on the main thread.
    std::atomic<bool> theReturned {false};
    std::atomic<bool> theAnswered {false};
    QString theHeading, theText;
    int theButtons = 0;
    // Starts as true so that the test fails if the inspection never runs.
    bool theReturnedWhileShown = true;
    AnswerNextAlert([&](QMessageBox *aBox) {
        theHeading = aBox->text();
        theText = aBox->informativeText();
        theButtons = (int)aBox->buttons().size();
        // Gives ErrorMessage time to return too early, if it were going to, while the box is still
        // open.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        theReturnedWhileShown = theReturned;
        theAnswered = true;
    });
    std::thread theWorker([&] {
        ErrorMessage(u"The \u201cresolve framebuffer\u201d is incomplete.",
            u"Error in -imageAsBitmapImageRep");
        theReturned = true;
    });
    // The main thread has to run its events before it joins: the alert is shown there, and the
    // worker waits for it.
    ProcessEventsUntil([&] { return theReturned.load(); });
    theWorker.join();

    EXPECT_TRUE(theAnswered);
    EXPECT_FALSE(theReturnedWhileShown);  // it waited for the user
    EXPECT_EQ(theHeading, QString("Error in -imageAsBitmapImageRep"));
    EXPECT_EQ(theText, QString::fromUtf8("The “resolve framebuffer” is incomplete."));
    EXPECT_EQ(theButtons, 1);
}

TEST_F(Alerts, NullTextsGiveAnEmptyHeadingOrTextAndStillOneButton)
{
    struct {
        const Char16 *itsMessage, *itsTitle;
    } const theCases[] = {
        {u"Only a message", nullptr}, {nullptr, u"Only a title"}, {nullptr, nullptr}};
    for (const auto &theCase : theCases) {
        QString theHeading, theText;
        int theButtons = 0;
        AnswerNextAlert([&](QMessageBox *aBox) {
            theHeading = aBox->text();
            theText = aBox->informativeText();
            theButtons = (int)aBox->buttons().size();
        });
        ErrorMessage(theCase.itsMessage, theCase.itsTitle);  // returns once dismissed
        // A null QString compares equal to an empty one, so either passes for a missing text.
        EXPECT_EQ(theHeading, theCase.itsTitle ? QString::fromUtf16(theCase.itsTitle) : QString());
        EXPECT_EQ(theText, theCase.itsMessage ? QString::fromUtf16(theCase.itsMessage) : QString());
        EXPECT_EQ(theButtons, 1);
    }
}

TEST_F(Alerts, AFatalErrorFromAnotherThreadExitsWithOneAfterTheAlert)
{
    // Re-run in a fresh process: a forked child would share the display connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The condition for the event loop is never true, so the child ends with 1 only if FatalError
    // exits once the alert is answered. If the call returned instead, the loop would run out after
    // ten seconds and the child would end with 7.
    EXPECT_EXIT(
        {
            InstallAlertPresenter();
            AnswerNextAlert([](QMessageBox *) {});
            std::thread theWorker([] { FatalError(u"Shader failed", u"OpenGL Setup Error"); });
            ProcessEventsUntil([] { return false; });
            theWorker.join();
            std::exit(7);  // reached only if FatalError returned
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
