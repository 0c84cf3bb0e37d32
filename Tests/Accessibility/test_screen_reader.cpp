// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds of the game, read over the real accessibility
// bus (at-spi2-core on a private session bus, with-atspi.sh) by a separate
// client (atspi-tree.py, libatspi): every control named, with a role it can
// speak; the slider named by its caption and read in percent; the view's
// description following the game, also when the maze is solved on the
// animation's thread.
#include "AppSupport.h"
#include "KeyPlanner.h"

#include "KesmorKeyboard.h"
#include "KesmorMouse.h"
#include "TarvexDoubleSlider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <set>

namespace {

struct AccessibleObject {
    QString itsPath, itsRole, itsName, itsDescription;
    std::set<QString> itsStates;
    QJsonArray itsRelations;
    QJsonObject itsValue;  // empty without a value
};

class ScreenReader : public LaunchedGame {
protected:
    // The tree as a screen reader gets it now; with aPress, then that button pressed.
    std::vector<AccessibleObject> ReadTree(const QString &aPress = QString())
    {
        QStringList theArguments {
            KESMOR_ATSPI_TREE, QString::number(QCoreApplication::applicationPid())};
        if (!aPress.isEmpty())
            theArguments << "--press" << aPress;
        // Our event loop keeps running meanwhile: the client's questions come to it.
        QProcess theClient;
        theClient.start("/usr/bin/python3", theArguments);
        const bool theEnded = theClient.waitForStarted(10000)
            && ProcessEventsUntil([&] { return theClient.state() == QProcess::NotRunning; }, 60000);
        if (!theEnded) {
            theClient.kill();
            theClient.waitForFinished();
        }
        const QByteArray theOutput = theClient.readAllStandardOutput();
        EXPECT_TRUE(
            theEnded && theClient.exitStatus() == QProcess::NormalExit && theClient.exitCode() == 0)
            << theOutput.toStdString() << theClient.readAllStandardError().toStdString();
        const QJsonObject theTree = QJsonDocument::fromJson(theOutput).object();
        itsPressed = theTree.value("pressed").toBool();
        std::vector<AccessibleObject> theObjects;
        for (const QJsonValue &theValue : theTree.value("objects").toArray()) {
            const QJsonObject o = theValue.toObject();
            AccessibleObject theObject {o.value("path").toString(), o.value("role").toString(),
                o.value("name").toString(), o.value("description").toString(), {},
                o.value("relations").toArray(), o.value("value").toObject()};
            for (const QJsonValue &theState : o.value("states").toArray())
                theObject.itsStates.insert(theState.toString());
            theObjects.push_back(theObject);
        }
        return theObjects;
    }

    static const AccessibleObject *Find(const std::vector<AccessibleObject> &aTree,
        const QString &aRole, const QString &aName = QString())
    {
        for (const AccessibleObject &o : aTree)
            if (o.itsRole == aRole && (aName.isNull() || o.itsName == aName))
                return &o;
        return nullptr;
    }

    static QStringList RelationTargets(const AccessibleObject &anObject, const QString &aType)
    {
        QStringList theTargets;
        for (const QJsonValue &theRelation : anObject.itsRelations)
            if (theRelation.toObject().value("type").toString() == aType)
                for (const QJsonValue &t : theRelation.toObject().value("targets").toArray())
                    theTargets << t.toString();
        return theTargets;
    }

    // Waits until the view tells the toolkit aDescription, then reads it over the bus.
    QString SpokenDescriptionOnceItIs(const QString &aDescription)
    {
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return view()->widget()->accessibleDescription() == aDescription; }, 20000))
            << view()->widget()->accessibleDescription().toStdString();
        const AccessibleObject *theView = nullptr;
        const std::vector<AccessibleObject> theTree = ReadTree();
        theView = Find(theTree, "canvas");
        return theView != nullptr ? theView->itsDescription : QString("(no canvas)");
    }

    // The ball walked to the goal with the view's keys, on the animation's thread.
    void SolveWithTheKeys()
    {
        WithModel([](ModelData *md) {
            HandleSnapKey(md);
            return 0;
        });
        ASSERT_TRUE(ProcessEventsUntil(
            [this] {
                return WithModel([](ModelData *md) {
                    return !KeyboardMotionIsRunning(md) && md->itsAngularVelocity.x == 0.0
                        && md->itsAngularVelocity.y == 0.0 && md->itsAngularVelocity.z == 0.0;
                });
            },
            20000));
        const std::vector<PlannedKey> theKeys =
            WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
        ASSERT_FALSE(theKeys.empty());
        for (const PlannedKey &k : theKeys) {
            WithModel([&](ModelData *md) {
                if (k.itsIsTurn)
                    HandleTurnKey(md, k.itsTurnKey);
                else
                    HandleBallKey(md, k.itsBallKey);
                return 0;
            });
            ASSERT_TRUE(ProcessEventsUntil(
                [&] {
                    return WithModel([&](ModelData *md) {
                        return !KeyboardMotionIsRunning(md)
                            && md->itsSlider.itsPlacement == SliderAtNode
                            && SameNode(md->itsSlider.itsNode, k.itsBallAfter);
                    });
                },
                20000));
        }
        ASSERT_TRUE(WithModel([](ModelData *md) { return md->itsMazeIsSolved; }));
    }

    bool itsPressed = false;
};

TEST_F(ScreenReader, EveryControlHasANameAndARoleItCanSpeak)
{
    const std::vector<AccessibleObject> theTree = ReadTree();
    ASSERT_FALSE(theTree.empty());

    // Containers that only lay others out may stay unnamed; nothing a player
    // reaches or reads may. A hidden line (the solved message before a solve)
    // is neither, as a screen reader skips what is not showing.
    const std::set<QString> theLayoutRoles {"filler", "menu bar", "popup menu", "separator"};
    for (const AccessibleObject &o : theTree) {
        const bool theHiddenLine = o.itsRole == "label" && o.itsStates.count("showing") == 0;
        const bool theReachable = !theHiddenLine
            && (o.itsStates.count("focusable") != 0 || !theLayoutRoles.count(o.itsRole));
        if (theReachable) {
            EXPECT_FALSE(o.itsName.trimmed().isEmpty())
                << o.itsPath.toStdString() << " " << o.itsRole.toStdString();
        }
        EXPECT_FALSE(o.itsRole == "filler" && o.itsStates.count("focusable"))
            << o.itsPath.toStdString() << ": a control a screen reader cannot speak";
    }

    // The window is a frame, at the top of the application's tree.
    ASSERT_EQ(theTree.front().itsPath, "0");
    EXPECT_EQ(theTree.front().itsRole, "frame");
    EXPECT_EQ(theTree.front().itsName, window()->windowTitle());

    const AccessibleObject *theView = Find(theTree, "canvas");
    ASSERT_NE(theView, nullptr);
    EXPECT_EQ(theView->itsName, Localized(u"GameViewName"));
    EXPECT_EQ(theView->itsDescription, Localized(u"GameViewNoMaze"));
    EXPECT_TRUE(theView->itsStates.count("focusable"));

    EXPECT_NE(Find(theTree, "panel", Localized(u"ControlPanelName")), nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_NE(Find(theTree, "push button", controller()->resetButton(i)->text()), nullptr) << i;

    // The slider: named by its caption, which is tied to it both ways.
    const QString theCaption = controller()->shearLabel()->text();
    ASSERT_EQ(theCaption, Localized(u"4D Shear"));
    const AccessibleObject *theSlider = Find(theTree, "slider");
    const AccessibleObject *theLabel = Find(theTree, "label", theCaption);
    ASSERT_NE(theSlider, nullptr);
    ASSERT_NE(theLabel, nullptr);
    EXPECT_EQ(theSlider->itsName, theCaption);
    EXPECT_EQ(RelationTargets(*theSlider, "labelled-by"), QStringList {theLabel->itsPath});
    EXPECT_EQ(RelationTargets(*theLabel, "label-for"), QStringList {theSlider->itsPath});
    // A caption, not an unavailable control, although the widget takes no input.
    EXPECT_FALSE(controller()->shearLabel()->isEnabled());
    EXPECT_TRUE(theLabel->itsStates.count("enabled") && theLabel->itsStates.count("sensitive"));
    EXPECT_FALSE(theLabel->itsStates.count("focusable"));

    // Its value reads in percent of its travel, in whole percents, and its
    // own range and steps stay as they are.
    const TarvexDoubleSlider *s = controller()->shearSlider();
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 10000);
    EXPECT_EQ(s->singleStep(), 200);
    EXPECT_EQ(theSlider->itsValue.value("minimum").toDouble(), 0.0);
    EXPECT_EQ(theSlider->itsValue.value("maximum").toDouble(), 100.0);
    EXPECT_EQ(theSlider->itsValue.value("step").toDouble(), 2.0);
    const double thePercent = theSlider->itsValue.value("current").toDouble(-1);
    EXPECT_EQ(thePercent, std::round(100.0 * s->value() / s->maximum()));
    EXPECT_GT(thePercent, 0.0);
    EXPECT_LT(thePercent, 100.0);
}

TEST_F(ScreenReader, TheSliderFollowsAndSetsItsValueInPercent)
{
    // A table of positions and what is heard: the ends and a step between.
    const struct {
        int itsPosition;
        double itsPercent;
    } theCases[] = {{0, 0.0}, {10000, 100.0}, {2200, 22.0}, {4769, 48.0}, {4749, 47.0}};
    for (const auto &c : theCases) {
        controller()->shearSlider()->setValue(c.itsPosition);
        const AccessibleObject *theSlider = nullptr;
        const std::vector<AccessibleObject> theTree = ReadTree();
        theSlider = Find(theTree, "slider");
        ASSERT_NE(theSlider, nullptr);
        EXPECT_EQ(theSlider->itsValue.value("current").toDouble(-1), c.itsPercent) << c.itsPosition;
    }
    // The model follows the slider as ever: the top of its range.
    controller()->shearSlider()->setValue(10000);
    EXPECT_EQ(WithModel([](ModelData *md) { return md->its4DShearFactor; }), 2.8284271247461903);
}

TEST_F(ScreenReader, TheViewsDescriptionFollowsTheGame)
{
    EXPECT_EQ(
        SpokenDescriptionOnceItIs(Localized(u"GameViewNoMaze")), Localized(u"GameViewNoMaze"));

    // A new maze, chosen as a screen reader's user chooses it: its button's action.
    srandom(11);
    ReadTree(controller()->resetButton(1)->text());
    ASSERT_TRUE(itsPressed);
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == 3u; }));
    const QString theUnsolved = "3×3×3×3 maze, not solved yet";
    EXPECT_EQ(KesmorGameView::AccessibleDescription(3, false), theUnsolved);
    EXPECT_EQ(SpokenDescriptionOnceItIs(theUnsolved), theUnsolved);

    // Solved on the animation's thread, where the ball lands on the goal.
    SolveWithTheKeys();
    if (HasFatalFailure())
        return;
    const QString theSolved = "3×3×3×3 maze, solved";
    EXPECT_EQ(SpokenDescriptionOnceItIs(theSolved), theSolved);

    // The next maze is not solved, whatever its size.
    controller()->resetButton(0)->click();
    const QString theNext = "2×2×2×2 maze, not solved yet";
    EXPECT_EQ(SpokenDescriptionOnceItIs(theNext), theNext);
}

}  // namespace
