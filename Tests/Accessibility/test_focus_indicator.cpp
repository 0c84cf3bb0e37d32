// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard focus on the control panel, as the screen shows it through
// the X server's own input (xdotool): reached by Tab or Shift+Tab, each
// control has a ring at least two pixels wide whose colour stands out at
// least 3:1 from the pixels on both sides of it; reached by a click, the
// control looks exactly as it did before it had the keyboard.
#include "AppSupport.h"

#include "TarvexDoubleSlider.h"
#include "TarvexFocusFrame.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>

#include <vector>

namespace {

const int kMargin = 6;  // of the screen around the control that the checks look at

class FocusIndicator : public LaunchedGame {
protected:
    bool Key(const QString &aKey) { return Xdo({"key", "--clearmodifiers", aKey}); }
    // Away from every control, over the panel's empty lower part.
    bool MouseAway()
    {
        QWidget *thePanel = controller()->controlPanel();
        return Xdo(QStringList {"mousemove"}
            + At(thePanel->mapToGlobal(QPoint(thePanel->width() / 2, thePanel->height() - 10))));
    }
    QWidget *Control(int anIndex) const
    {
        return anIndex < 3 ? static_cast<QWidget *>(controller()->resetButton(anIndex))
                           : controller()->shearSlider();
    }
    QRect Around(const QWidget *aControl) const
    {
        return QRect(aControl->mapToGlobal(QPoint(0, 0)), aControl->size())
            .adjusted(-kMargin, -kMargin, kMargin, kMargin);
    }
    // Where a click leaves the control as it is: a button's middle, the
    // slider's handle (a click beside it would move it).
    QPoint ClickPoint(QWidget *aControl) const
    {
        if (TarvexDoubleSlider *theSlider = qobject_cast<TarvexDoubleSlider *>(aControl)) {
            QStyleOptionSlider theOption;
            theOption.initFrom(theSlider);
            theOption.orientation = theSlider->orientation();
            theOption.minimum = theSlider->minimum();
            theOption.maximum = theSlider->maximum();
            theOption.sliderPosition = theSlider->sliderPosition();
            theOption.sliderValue = theSlider->value();
            theOption.subControls = QStyle::SC_SliderHandle;
            const QRect theHandle = theSlider->style()->subControlRect(
                QStyle::CC_Slider, &theOption, QStyle::SC_SliderHandle, theSlider);
            return theSlider->mapToGlobal(theHandle.center());
        }
        return CenterOf(aControl);
    }

    // Along the normal of one side of the control, from a few pixels inside
    // to a few outside: a run of at least two pixels of one colour, new since
    // aBefore, standing out 3:1 from the pixel on either side of the run.
    static bool RingAt(const QImage &anImage, const QImage &aBefore, QPoint anEdge,
        QPoint anOutward, std::string *aReport)
    {
        std::vector<QColor> theLine, theOld;
        for (int d = -3; d <= kMargin - 1; d++) {
            const QPoint p = anEdge + anOutward * d;
            theLine.push_back(anImage.pixelColor(p));
            theOld.push_back(aBefore.pixelColor(p));
        }
        for (size_t i = 1; i + 2 < theLine.size(); i++) {
            size_t j = i;
            while (j + 1 < theLine.size() && theLine[j + 1] == theLine[i])
                j++;
            const QColor c = theLine[i];
            if (j - i + 1 >= 2 && j + 1 < theLine.size() && c != theOld[i] && c != theOld[j]
                && TarvexFocusFrame::ContrastRatio(c, theLine[i - 1]) >= 3.0
                && TarvexFocusFrame::ContrastRatio(c, theLine[j + 1]) >= 3.0)
                return true;
        }
        *aReport +=
            " none at " + std::to_string(anEdge.x()) + "," + std::to_string(anEdge.y()) + ":";
        for (const QColor &c : theLine)
            *aReport += " " + c.name().toStdString();
        return false;
    }
    // All four sides, at a third of their length.
    static bool RingAround(
        const QImage &anImage, const QImage &aBefore, QSize aControlSize, std::string *aReport)
    {
        const int x0 = kMargin, y0 = kMargin, x1 = kMargin + aControlSize.width() - 1,
                  y1 = kMargin + aControlSize.height() - 1;
        const int tx = x0 + aControlSize.width() / 3, ty = y0 + aControlSize.height() / 3;
        aReport->clear();
        bool theAll = true;
        theAll &= RingAt(anImage, aBefore, QPoint(tx, y0), QPoint(0, -1), aReport);
        theAll &= RingAt(anImage, aBefore, QPoint(tx, y1), QPoint(0, 1), aReport);
        theAll &= RingAt(anImage, aBefore, QPoint(x0, ty), QPoint(-1, 0), aReport);
        theAll &= RingAt(anImage, aBefore, QPoint(x1, ty), QPoint(1, 0), aReport);
        return theAll;
    }
};

TEST_F(FocusIndicator, TabRingsEachControlAndAClickLeavesItAsItWas)
{
    ASSERT_TRUE(MouseAway());
    for (int i = 0; i < 4; i++) {
        QWidget *theControl = Control(i);
        SCOPED_TRACE(i);
        // Before: the keyboard elsewhere, in the view by a click.
        ASSERT_TRUE(FocusGameView());
        ASSERT_TRUE(MouseAway());
        ProcessEventsFor(300);
        const QImage theBefore = CaptureScreen(Around(theControl));

        // A click gives the control the keyboard and shows nothing new.
        const int theValue = controller()->shearSlider()->value();
        ASSERT_TRUE(ClickAt(ClickPoint(theControl)));
        ASSERT_TRUE(ProcessEventsUntil([&] { return theControl->hasFocus(); }));
        ASSERT_TRUE(MouseAway());
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return CaptureScreen(Around(theControl)) == theBefore; }, 10000))
            << "a click changed the look";
        EXPECT_EQ(controller()->shearSlider()->value(), theValue);

        // Shift+Tab and Tab: back on the control by the keyboard, ringed.
        ASSERT_TRUE(Key("shift+Tab"));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !theControl->hasFocus(); }));
        ASSERT_TRUE(Key("Tab"));
        ASSERT_TRUE(ProcessEventsUntil([&] { return theControl->hasFocus(); }));
        std::string theReport;
        EXPECT_TRUE(ProcessEventsUntil(
            [&] {
                return RingAround(
                    CaptureScreen(Around(theControl)), theBefore, theControl->size(), &theReport);
            },
            10000))
            << theReport;

        // The hand back on the mouse: a click on the ringed control ends the ring.
        ASSERT_TRUE(ClickAt(ClickPoint(theControl)));
        ASSERT_TRUE(MouseAway());
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return CaptureScreen(Around(theControl)) == theBefore; }, 10000))
            << "the ring stayed after a click";
        // A key of the control brings it back.
        ASSERT_TRUE(Key(i < 3 ? "space" : "Right"));
        EXPECT_TRUE(ProcessEventsUntil(
            [&] {
                return RingAround(
                    CaptureScreen(Around(theControl)), theBefore, theControl->size(), &theReport);
            },
            10000))
            << "after a key:" << theReport;
        controller()->shearSlider()->setValue(theValue);
    }
}

}  // namespace
