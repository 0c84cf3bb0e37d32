// SPDX-License-Identifier: GPL-3.0-or-later
// The control panel's real widgets: where the buttons, the shear slider and
// its caption sit, the light blue behind them, how they follow the window's
// width on both sides of 704 points, the slider's start from the model, and
// how a click on its track, the wheel, the keys and a drag move the shear.
#include "KesmorGameView.h"
#include "KesmorSlider.h"
#include "KesmorWindowController.h"
#include "ProcessEvents.h"
#include "TarvexWindowQt.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const double kShearMinimum = 0.125, kShearMaximum = 2.8284271247461903;
const double kShearRange = kShearMaximum - kShearMinimum;
// What a player feels as one step and one page of the slider.
const double kSingleStep = kShearRange / 50, kPageStep = kShearRange / 10;

// Sets the model's shear before the panel is built, as a model that starts
// elsewhere would have it.
class ControllerWithShear : public KesmorWindowController {
public:
    explicit ControllerWithShear(double aFactor)
        : itsFactor(aFactor)
    {
    }
    void createSubviews() override
    {
        ModelData *md = nullptr;
        model()->lockModelData(&md);
        Set4DShearFactor(md, itsFactor);
        model()->unlockModelData(&md);
        KesmorWindowController::createSubviews();
    }

private:
    double itsFactor;
};

class ControlPanel : public ::testing::Test {
protected:
    void SetUp() override { Open(new KesmorWindowController); }
    void TearDown() override { itsController.reset(); }

    void Open(KesmorWindowController *aController)
    {
        itsController.reset(aController);
        ASSERT_TRUE(itsController->init());
        ASSERT_TRUE(ProcessEventsUntil([this] { return itsController->gameView()->isExposed(); }));
        // The display server confirms the zoomed geometry in its own time.
        WaitForStableContent();
    }

    void WaitForStableContent()
    {
        QSize theSize;
        for (int theStable = 0; theStable < 5;) {
            ProcessEventsFor(40);
            QSize theNow = content()->size();
            theStable = theNow == theSize ? theStable + 1 : 0;
            theSize = theNow;
        }
    }

    QWidget *content() const { return itsController->window()->contentView(); }
    TarvexDoubleSlider *slider() const { return itsController->shearSlider(); }

    double ModelShear()
    {
        ModelData *md = nullptr;
        itsController->model()->lockModelData(&md);
        double theFactor = md->its4DShearFactor;
        itsController->model()->unlockModelData(&md);
        return theFactor;
    }

    void SendMouse(QEvent::Type aType, QPoint aPoint, Qt::MouseButtons aButtons)
    {
        QMouseEvent theEvent(aType, QPointF(aPoint), QPointF(slider()->mapToGlobal(aPoint)),
            Qt::LeftButton, aButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider(), &theEvent);
    }

    // The slider's handle as its style draws it.
    QRect HandleRect() const
    {
        // QSlider fills its style option in a protected member only.
        struct Peek : QSlider {
            using QSlider::initStyleOption;
        };
        QStyleOptionSlider theOption;
        (slider()->*(&Peek::initStyleOption))(&theOption);
        return slider()->style()->subControlRect(
            QStyle::CC_Slider, &theOption, QStyle::SC_SliderHandle, slider());
    }

    std::unique_ptr<KesmorWindowController> itsController;
};

TEST_F(ControlPanel, ControlsKeepTheirDistanceFromThePanelsTop)
{
    const QSize theContent = content()->size();
    ASSERT_GE(theContent.width(), 704);
    EXPECT_EQ(itsController->controlPanel()->geometry(),
        QRect(theContent.width() - 352, 0, 352, theContent.height()));
    EXPECT_EQ(itsController->gameView()->widget()->geometry(),
        QRect(0, 0, theContent.width() - 352, theContent.height()));

    // Centred in the panel, 20 points below its top, one every 36 downwards.
    for (int i = 0; i < 3; i++) {
        QPushButton *theButton = itsController->resetButton(i);
        EXPECT_EQ(theButton->parentWidget(), itsController->controlPanel());
        EXPECT_EQ(theButton->geometry(), QRect(32, 20 + 36 * i, 288, 32)) << "button " << i;
        EXPECT_EQ(theButton->font().pixelSize(), 13);
        EXPECT_EQ(theButton->property("tag").toInt(), i + 2);
        EXPECT_TRUE(theButton->isEnabled());
    }
    EXPECT_EQ(slider()->parentWidget(), itsController->controlPanel());
    EXPECT_EQ(slider()->geometry(), QRect(48, 160, 256, 21));
    EXPECT_EQ(slider()->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider()->doubleMinimum(), kShearMinimum);
    EXPECT_EQ(slider()->doubleMaximum(), kShearMaximum);

    // Directly below the slider; 17.5 points high, so its lower edge is rounded.
    QLabel *theLabel = itsController->shearLabel();
    EXPECT_EQ(theLabel->parentWidget(), itsController->controlPanel());
    EXPECT_EQ(theLabel->geometry(), QRect(48, 181, 256, 18));
    EXPECT_EQ(theLabel->font().pixelSize(), 14);
    EXPECT_EQ(theLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_FALSE(theLabel->isEnabled());
    EXPECT_FALSE(theLabel->autoFillBackground());
}

TEST_F(ControlPanel, ThePanelShowsTheWindowsLightBlueAndTheContentIsNoSmallerThan608By256)
{
    // Below the caption and the empty view's hint the panel is empty: what
    // the screen shows there is the window's own background.
    QWidget *thePanel = itsController->controlPanel();
    const int theTop = itsController->emptyViewHint()->geometry().bottom() + 10;
    ASSERT_LT(theTop + 40, thePanel->height());
    const QRect theEmpty(
        thePanel->mapToGlobal(QPoint(10, theTop)), QSize(thePanel->width() - 20, 40));
    const QImage thePicture =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, theEmpty.x(), theEmpty.y(), theEmpty.width(), theEmpty.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(thePicture.size(), theEmpty.size());
    int theOthers = 0;
    for (int y = 0; y < thePicture.height(); y++)
        for (int x = 0; x < thePicture.width(); x++) {
            QRgb p = thePicture.pixel(x, y);
            if (std::abs(qRed(p) - 159) > 2 || std::abs(qGreen(p) - 191) > 2
                || std::abs(qBlue(p) - 223) > 2)
                theOthers++;
        }
    EXPECT_EQ(theOthers, 0);

    itsController->window()->setContentSize(400, 200);
    WaitForStableContent();
    EXPECT_EQ(content()->size(), QSize(608, 256));
}

struct WidthCase {
    int itsContentWidth;
    QRect itsGameView, itsPanel;
};

// Names the case in test listings.
void PrintTo(const WidthCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsContentWidth << " points wide";
}

class PanelAtWidth : public ControlPanel, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(PanelAtWidth, ThePanelAndItsControlsStretchWithTheWindow)
{
    const WidthCase &c = GetParam();
    itsController->window()->setContentSize(c.itsContentWidth, 500);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return content()->size() == QSize(c.itsContentWidth, 500); }));
    WaitForStableContent();
    ASSERT_EQ(content()->size(), QSize(c.itsContentWidth, 500));

    EXPECT_EQ(itsController->gameView()->widget()->geometry(), c.itsGameView);
    EXPECT_EQ(itsController->controlPanel()->geometry(), c.itsPanel);
    // Flexible width, fixed distance from the top: each control keeps its
    // margins to the panel's edges, whatever the panel's width.
    const int theWidth = c.itsPanel.width();
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(
            itsController->resetButton(i)->geometry(), QRect(32, 20 + 36 * i, theWidth - 64, 32))
            << "button " << i;
    EXPECT_EQ(slider()->geometry(), QRect(48, 160, theWidth - 96, 21));
    EXPECT_EQ(itsController->shearLabel()->geometry(), QRect(48, 181, theWidth - 96, 18));
}

INSTANTIATE_TEST_SUITE_P(Widths, PanelAtWidth,
    ::testing::Values(WidthCase {900, QRect(0, 0, 548, 500), QRect(548, 0, 352, 500)},
        WidthCase {704, QRect(0, 0, 352, 500), QRect(352, 0, 352, 500)},
        // Halves of 703 points, rounded at the shared edge.
        WidthCase {703, QRect(0, 0, 352, 500), QRect(352, 0, 351, 500)},
        WidthCase {640, QRect(0, 0, 320, 500), QRect(320, 0, 320, 500)},
        WidthCase {608, QRect(0, 0, 304, 500), QRect(304, 0, 304, 500)}),
    [](const ::testing::TestParamInfo<WidthCase> &anInfo) {
        return "Content" + std::to_string(anInfo.param.itsContentWidth);
    });

TEST_F(ControlPanel, TheSliderStartsAtTheModelsShearAndLeavesItAsItWas)
{
    for (double theFactor : {0.125, 0.5, 1.4142135623730951, 2.5, 2.8284271247461903}) {
        Open(new ControllerWithShear(theFactor));
        // The slider's own resolution is a ten-thousandth of its range.
        EXPECT_NEAR(slider()->doubleValue(), theFactor, kShearRange / 10000) << theFactor;
        EXPECT_EQ(ModelShear(), theFactor);
    }
}

TEST_F(ControlPanel, AClickOnTheTrackBesideTheHandleMovesTheShearAPage)
{
    const QStyle *theStyle = slider()->style();
    ASSERT_TRUE((theStyle->styleHint(QStyle::SH_Slider_PageSetButtons) & Qt::LeftButton) != 0);
    const struct {
        bool itsRightOfHandle;
        double itsChange;
    } theCases[] = {{true, kPageStep}, {false, -kPageStep}};
    for (const auto &c : theCases) {
        slider()->setDoubleValue(1.5);
        const double theBefore = ModelShear();
        const QRect theHandle = HandleRect();
        const int y = slider()->height() / 2;
        const QPoint thePoint = c.itsRightOfHandle
            ? QPoint((theHandle.right() + slider()->width()) / 2, y)
            : QPoint(theHandle.left() / 2, y);
        // Pressed and released at once: the press repeats only if held.
        SendMouse(QEvent::MouseButtonPress, thePoint, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, thePoint, Qt::NoButton);
        EXPECT_NEAR(ModelShear() - theBefore, c.itsChange, 1e-9) << c.itsRightOfHandle;
    }
}

TEST_F(ControlPanel, KeysMoveTheShearByASingleStepOrAPage)
{
    const struct {
        Qt::Key itsKey;
        double itsChange;
    } theCases[] = {
        {Qt::Key_Right, kSingleStep},
        {Qt::Key_Up, kSingleStep},
        {Qt::Key_Left, -kSingleStep},
        {Qt::Key_Down, -kSingleStep},
        {Qt::Key_PageUp, kPageStep},
        {Qt::Key_PageDown, -kPageStep},
    };
    slider()->setFocus();
    for (const auto &c : theCases) {
        slider()->setDoubleValue(1.5);
        const double theBefore = ModelShear();
        QKeyEvent thePress(QEvent::KeyPress, c.itsKey, Qt::NoModifier);
        QKeyEvent theRelease(QEvent::KeyRelease, c.itsKey, Qt::NoModifier);
        QCoreApplication::sendEvent(slider(), &thePress);
        QCoreApplication::sendEvent(slider(), &theRelease);
        EXPECT_NEAR(ModelShear() - theBefore, c.itsChange, 1e-9) << "key " << c.itsKey;
    }
    slider()->setDoubleValue(1.5);
    QKeyEvent theEnd(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(slider(), &theEnd);
    EXPECT_EQ(ModelShear(), kShearMaximum);
    QKeyEvent theHome(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(slider(), &theHome);
    EXPECT_EQ(ModelShear(), kShearMinimum);
}

TEST_F(ControlPanel, AWheelNotchMovesTheShearByAtLeastAStepAndAtMostAPage)
{
    for (int theDirection : {1, -1}) {
        slider()->setDoubleValue(1.5);
        const double theBefore = ModelShear();
        const QPointF theCentre = QRectF(slider()->rect()).center();
        QWheelEvent theNotch(theCentre, slider()->mapToGlobal(theCentre), QPoint(),
            QPoint(0, 120 * theDirection), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider(), &theNotch);
        const double theChange = (ModelShear() - theBefore) * theDirection;
        EXPECT_GE(theChange, kSingleStep - 1e-9) << theDirection;
        EXPECT_LE(theChange, kPageStep + 1e-9) << theDirection;
    }
}

TEST_F(ControlPanel, ADraggedHandleMovesTheShearWithEveryPixel)
{
    slider()->setDoubleValue(0.5);
    QPoint theMouse = HandleRect().center();
    SendMouse(QEvent::MouseButtonPress, theMouse, Qt::LeftButton);
    ASSERT_TRUE(slider()->isSliderDown());
    double theShear = ModelShear();
    // Twenty pixels to the right, one at a time: each moves the shear by a
    // fraction of a step, not in steps.
    for (int i = 0; i < 20; i++) {
        theMouse += QPoint(1, 0);
        SendMouse(QEvent::MouseMove, theMouse, Qt::LeftButton);
        const double theNow = ModelShear();
        EXPECT_GT(theNow, theShear) << "pixel " << i;
        EXPECT_LT(theNow - theShear, kSingleStep / 2) << "pixel " << i;
        theShear = theNow;
    }
    SendMouse(QEvent::MouseButtonRelease, theMouse, Qt::NoButton);
    EXPECT_EQ(ModelShear(), theShear);
    EXPECT_EQ(slider()->doubleValue(), theShear);
}

}  // namespace
