// SPDX-License-Identifier: GPL-3.0-or-later
// Maze generation: spanning-tree invariants, the placement of ball and goal,
// the generator's order of use, and the defined failure paths.
#include "ChildProcess.h"
#include "ErrorRecorder.h"
#include "KesmorMaze.h"
#include "MazeInspection.h"
#include "RandomScript.h"
#include "TarvexAllocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <set>
#include <string>

namespace {

std::unique_ptr<ModelData> MakeModelData()
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    return md;
}

// Compact text of the edges (lower end and direction), ball and goal.
std::string Describe(const ModelData &md)
{
    unsigned int n = md.itsMazeSize;
    std::string theText;
    for (int i = 0; i < (int)(n * n * n * n); i++) {
        MazePoint p = NodeFromIndex(i, n);
        for (int d = 0; d < 4; d++)
            if (md.itsNodes[p.x][p.y][p.z][p.w].itsOutbound[d])
                theText += std::to_string(i) + "xyzw"[d] + " ";
    }
    auto thePoint = [](const MazePoint &p) {
        return std::to_string(p.x) + std::to_string(p.y) + std::to_string(p.z)
            + std::to_string(p.w);
    };
    return theText + "ball " + thePoint(md.itsSlider.itsNode) + " goal " + thePoint(md.itsGoal);
}

void ExpectSpanningTreeWithBallAndGoalAtALongestPath(const ModelData &md)
{
    const unsigned int n = md.itsMazeSize;
    const int theNodeCount = (int)(n * n * n * n);

    EXPECT_EQ(EdgeCount(md), theNodeCount - 1);

    // Flags agree at both ends and none points out of the grid.
    for (int i = 0; i < theNodeCount; i++) {
        MazePoint p = NodeFromIndex(i, n);
        const MazeNode &theNode = md.itsNodes[p.x][p.y][p.z][p.w];
        for (int d = 0; d < 4; d++) {
            if (NodeCoordinate(p, d) == n - 1) {
                EXPECT_FALSE(theNode.itsOutbound[d]) << i << " " << d;
            }
            if (NodeCoordinate(p, d) == 0) {
                EXPECT_FALSE(theNode.itsInbound[d]) << i << " " << d;
            }
            if (NodeCoordinate(p, d) < n - 1) {
                MazePoint q = p;
                NodeCoordinate(q, d)++;
                EXPECT_EQ(theNode.itsOutbound[d], md.itsNodes[q.x][q.y][q.z][q.w].itsInbound[d]);
            }
        }
    }

    // Connected with n⁴ − 1 edges: a spanning tree. The ball-to-goal
    // distance is the diameter, checked against every pair.
    std::vector<std::vector<int>> theAdjacency = Adjacency(md);
    int theDiameter = 0;
    for (int i = 0; i < theNodeCount; i++) {
        std::vector<int> theDistances = Distances(theAdjacency, i);
        ASSERT_EQ(std::count(theDistances.begin(), theDistances.end(), -1), 0);
        theDiameter =
            std::max(theDiameter, *std::max_element(theDistances.begin(), theDistances.end()));
    }
    std::vector<int> theFromBall = Distances(theAdjacency, NodeIndex(md.itsSlider.itsNode, n));
    EXPECT_EQ(theFromBall[NodeIndex(md.itsGoal, n)], theDiameter);
    EXPECT_FALSE(md.itsSlider.itsNode == md.itsGoal);

    EXPECT_EQ(md.itsSlider.itsPlacement, SliderAtNode);
    EXPECT_EQ(md.itsSlider.itsDirection, 0);
    EXPECT_EQ(md.itsSlider.itsDistance, 0.0f);
    EXPECT_FALSE(md.itsMazeIsSolved);
    EXPECT_TRUE(md.itsRedrawNeeded);
}

class MazeOfSize : public ::testing::TestWithParam<unsigned int> { };

TEST_P(MazeOfSize, IsASpanningTreeWithBallAndGoalAtTheEndsOfALongestPath)
{
    const unsigned int n = GetParam();
    std::unique_ptr<ModelData> md = MakeModelData();
    for (unsigned int theSeed = 1; theSeed <= 60; theSeed++) {
        srandom(theSeed);
        ResetMaze(md.get(), n);
        ASSERT_EQ(md->itsMazeSize, n);
        ExpectSpanningTreeWithBallAndGoalAtALongestPath(*md);
        if (HasFailure())
            FAIL() << "seed " << theSeed;
    }
}

TEST_P(MazeOfSize, ReplacesAWholeLargerMaze)
{
    // A smaller maze after a larger one must not keep edges of the old one.
    std::unique_ptr<ModelData> md = MakeModelData();
    ResetMaze(md.get(), 4);
    ResetMaze(md.get(), GetParam());
    ExpectSpanningTreeWithBallAndGoalAtALongestPath(*md);
}

TEST_P(MazeOfSize, DrawsOneValuePerShuffleStep)
{
    const unsigned int n = GetParam();
    std::unique_ptr<ModelData> md = MakeModelData();
    RandomScript theScript({5, 77, 123456, 2147483647});
    ResetMaze(md.get(), n);
    EXPECT_EQ(RandomScript::DrawCount(), 4 * n * n * n * (n - 1) - 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MazeOfSize, ::testing::Values(2u, 3u, 4u));

TEST(Maze, SetsTheSizesAndKeepsTheOrientationSpinAndShearFactor)
{
    std::unique_ptr<ModelData> md = MakeModelData();
    md->its4DShearFactor = 2.0;
    md->itsOrientation = {0.0, 1.0, 0.0, 0.0};
    Vector3 theSpin = md->itsAngularVelocity;
    ResetMaze(md.get(), 3);

    EXPECT_EQ(md->itsTrackRadius, 0.046875);
    EXPECT_EQ(md->itsNodeRadius, 0.046875);
    EXPECT_EQ(md->itsSliderRadius, 0.1171875);
    EXPECT_EQ(md->itsGoalSize, 0.09375);
    EXPECT_EQ(md->its4DShear, 2.0 * 0.046875);
    EXPECT_EQ(md->its4DShearFactor, 2.0);
    EXPECT_EQ(md->itsOrientation.b, 1.0);
    EXPECT_EQ(md->itsAngularVelocity.x, theSpin.x);
    EXPECT_EQ(md->itsAngularVelocity.z, theSpin.z);
}

// An independent Kruskal (union-find) over a given candidate order.
std::set<std::pair<int, int>> KruskalEdges(
    unsigned int n, const std::vector<PotentialEdge> &anOrder)
{
    std::vector<int> theParent(n * n * n * n);
    std::iota(theParent.begin(), theParent.end(), 0);
    std::function<int(int)> theRoot = [&](int i) {
        return theParent[i] == i ? i : theParent[i] = theRoot(theParent[i]);
    };
    std::set<std::pair<int, int>> theEdges;
    for (const PotentialEdge &e : anOrder) {
        MazePoint q = e.itsNode;
        NodeCoordinate(q, e.itsDirection)++;
        int a = theRoot(NodeIndex(e.itsNode, n)), b = theRoot(NodeIndex(q, n));
        if (a != b) {
            theParent[b] = a;
            theEdges.insert({NodeIndex(e.itsNode, n), e.itsDirection});
        }
    }
    return theEdges;
}

std::set<std::pair<int, int>> MazeEdges(const ModelData &md)
{
    unsigned int n = md.itsMazeSize;
    std::set<std::pair<int, int>> theEdges;
    for (int i = 0; i < (int)(n * n * n * n); i++) {
        MazePoint p = NodeFromIndex(i, n);
        for (int d = 0; d < 4; d++)
            if (md.itsNodes[p.x][p.y][p.z][p.w].itsOutbound[d])
                theEdges.insert({i, d});
    }
    return theEdges;
}

TEST(Maze, CandidatesAreListedInGridOrderThenDirectionOrder)
{
    PotentialEdge *theList = nullptr;
    unsigned int theCount = 0;
    InitPotentialEdgeList(3, &theList, &theCount);
    ASSERT_NE(theList, nullptr);
    ASSERT_EQ(theCount, 216u);
    // (0,0,0,0) has all four; (0,0,0,2) lacks w; the last is (2,2,2,1) with w.
    EXPECT_EQ(theList[0].itsDirection, 0);
    EXPECT_EQ(theList[3].itsDirection, 3);
    EXPECT_TRUE((theList[8].itsNode == MazePoint {0, 0, 0, 2}));
    EXPECT_EQ(theList[8].itsDirection, 0);
    EXPECT_EQ(theList[11].itsDirection, 0);  // (0,0,0,2) has x, y, z only: next node starts at 11
    EXPECT_TRUE((theList[215].itsNode == MazePoint {2, 2, 2, 1}));
    EXPECT_EQ(theList[215].itsDirection, 3);
    TarvexFree(theList);
}

TEST(Maze, AllZerosGeneratorTakesCandidatesInGridOrderWithTheFirstLast)
{
    // j = 0 at every step moves candidate i+1 to slot i and the first candidate to the end.
    for (unsigned int n : {2u, 3u, 4u}) {
        PotentialEdge *theList = nullptr;
        unsigned int theCount = 0;
        InitPotentialEdgeList(n, &theList, &theCount);
        std::vector<PotentialEdge> theOrder(theList + 1, theList + theCount);
        theOrder.push_back(theList[0]);
        TarvexFree(theList);

        std::unique_ptr<ModelData> md = MakeModelData();
        RandomScript theZeros({0});
        ResetMaze(md.get(), n);
        EXPECT_EQ(MazeEdges(*md), KruskalEdges(n, theOrder)) << "n = " << n;
        ExpectSpanningTreeWithBallAndGoalAtALongestPath(*md);
    }
}

TEST(Maze, AFixedGeneratorSequenceGivesOneKnownMaze)
{
    std::unique_ptr<ModelData> md = MakeModelData();
    RandomScript theScript({1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335,
        719885386, 1649760492, 596516649});
    ResetMaze(md.get(), 2);
    EXPECT_EQ(
        Describe(*md), "0x 0z 1x 1z 2y 4z 5z 6w 7x 8w 9z 10w 12w 13z 14w ball 1100 goal 1010");
}

// Hand-made trees on 3⁴ nodes: the path from the centre (1,1,1,1) to a node
// sets the node's coordinates that are not 1 one at a time, w first when the
// node's w is one of the given values and otherwise in the order x, y, z, w.
// From each start below, the nodes at the largest distance lie down several
// edges of one node, inbound and outbound in one direction and in different
// directions, so only the search's neighbour order decides which of them it
// reaches last.
void LayATieMaze(ModelData &md, std::set<int> aWFirstFor)
{
    md.itsMazeSize = 3;
    for (int i = 0; i < 81; i++) {
        MazePoint p = NodeFromIndex(i, 3);
        md.itsNodes[p.x][p.y][p.z][p.w] = MazeNode {};
    }
    for (int i = 0; i < 81; i++) {
        MazePoint p = NodeFromIndex(i, 3);
        const int theOrder[2][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}};
        int theLast = -1;
        for (int d : theOrder[aWFirstFor.count(p.w) != 0 ? 1 : 0])
            if (NodeCoordinate(p, d) != 1)
                theLast = d;
        if (theLast < 0)
            continue;  // the centre
        MazePoint theLower = p;
        if (NodeCoordinate(p, theLast) == 2)
            NodeCoordinate(theLower, theLast) = 1;
        MazePoint theUpper = theLower;
        NodeCoordinate(theUpper, theLast)++;
        md.itsNodes[theLower.x][theLower.y][theLower.z][theLower.w].itsOutbound[theLast] = true;
        md.itsNodes[theUpper.x][theUpper.y][theUpper.z][theUpper.w].itsInbound[theLast] = true;
    }
}

TEST(Maze, AmongEquallyFarNodesTheSearchEndsOnTheLastInItsNeighbourOrder)
{
    // Each node's neighbours are taken by direction x, y, z, w, the lower one
    // (inbound) before the upper one (outbound).
    struct {
        std::set<int> itsWFirstFor;
        MazePoint itsStart;
        MazePoint itsFurthest;
    } const theCases[] = {
        // At the centre (0,1,1,1) and (2,1,1,1) against (1,1,1,2), then
        // (0,1,1,2) against (2,1,1,2), (2,0,1,2) against (2,2,1,2), and so on.
        {{2}, {1, 1, 1, 1}, {2, 2, 2, 2}},
        {{2}, {0, 0, 0, 0}, {2, 2, 2, 2}},
        {{2}, {2, 2, 2, 2}, {2, 2, 2, 0}},
        {{2}, {2, 0, 1, 0}, {2, 2, 2, 2}},
        // At the centre (1,1,1,0) against (1,1,1,2).
        {{0, 2}, {1, 1, 1, 1}, {2, 2, 2, 2}},
        {{0, 2}, {0, 0, 0, 1}, {2, 2, 2, 2}},
    };
    for (const auto &c : theCases) {
        std::unique_ptr<ModelData> md = MakeModelData();
        LayATieMaze(*md, c.itsWFirstFor);
        ASSERT_EQ(EdgeCount(*md), 80);
        MazePoint theFurthest = {9, 9, 9, 9};
        FindFurthestPoint(md.get(), c.itsStart, &theFurthest);
        const int theStart = NodeIndex(c.itsStart, 3);
        EXPECT_TRUE(theFurthest == c.itsFurthest)
            << "from node " << theStart << " got node " << NodeIndex(theFurthest, 3);
        // The case really is a tie.
        std::vector<int> theDistances = Distances(Adjacency(*md), theStart);
        const int theLongest = *std::max_element(theDistances.begin(), theDistances.end());
        EXPECT_EQ(theDistances[NodeIndex(c.itsFurthest, 3)], theLongest) << theStart;
        EXPECT_GT(std::count(theDistances.begin(), theDistances.end(), theLongest), 1) << theStart;
    }
}

TEST(MazeDeathTest, SizesOutsideTwoToFourStopWithTheReport)
{
    struct {
        unsigned int itsSize;
        const char *itsReason;
    } const theCases[] = {{1, "Maze size must be at least 2"}, {0, "Maze size must be at least 2"},
        {5, "Maze size exceeds maximum"}};
    for (const auto &theCase : theCases) {
        ChildResult theResult = RunInChild([&] {
            std::unique_ptr<ModelData> md = MakeModelData();
            ResetMaze(md.get(), theCase.itsSize);
        });
        EXPECT_EQ(theResult.itsExitStatus, 1);
        EXPECT_TRUE(IsAssertionReport(
            theResult.itsStdout, "KesmorMaze.cpp", "ResetMaze", theCase.itsReason))
            << theResult.itsStdout;
    }
}

TEST(MazeDeathTest, EmptyCandidateListStopsTheShuffle)
{
    ChildResult theResult = RunInChild([] { RandomizePotentialEdgeList(nullptr, 0); });
    EXPECT_EQ(theResult.itsExitStatus, 1);
    EXPECT_TRUE(IsAssertionReport(theResult.itsStdout, "KesmorMaze.cpp",
        "RandomizePotentialEdgeList", "Empty potential edge list"));
}

// Fails the allocations whose ordinal numbers (from 1) are in gFailing.
std::set<int> gFailing;
int gAllocationNumber = 0;
bool FailChosenAllocations(std::size_t)
{
    return gFailing.count(++gAllocationNumber) != 0;
}

class FailingAllocations {
public:
    explicit FailingAllocations(std::set<int> aFailing)
    {
        gFailing = std::move(aFailing);
        gAllocationNumber = 0;
        SetAllocationFailureHook(&FailChosenAllocations);
    }
    ~FailingAllocations() { SetAllocationFailureHook(nullptr); }
};

TEST(MazeDeathTest, NoMemoryForTheCandidatesLeavesNoEdgesAndTheSearchStops)
{
    ChildResult theResult = RunInChild([] {
        std::unique_ptr<ModelData> md = MakeModelData();
        FailingAllocations theFailure({1});
        ResetMaze(md.get(), 3);
    });
    EXPECT_EQ(theResult.itsExitStatus, 1);
    EXPECT_TRUE(IsAssertionReport(theResult.itsStdout, "KesmorMaze.cpp", "FindFurthestPoint",
        "Wrong number of elements processed on queue"))
        << theResult.itsStdout;
}

TEST(Maze, NoMemoryForEitherSearchQueueStillPutsBallAndGoalOnDifferentNodes)
{
    std::unique_ptr<ModelData> md = MakeModelData();
    ErrorRecorder theRecorder;
    {
        FailingAllocations theFailure({2, 3});
        ResetMaze(md.get(), 2);
    }
    std::vector<RecordedError> theErrors = theRecorder.errors();
    ASSERT_EQ(theErrors.size(), 2u);
    for (const RecordedError &e : theErrors) {
        EXPECT_EQ(
            e.itsMessage, u"Couldn't get memory to properly position slider and goal in maze.");
        EXPECT_EQ(e.itsTitle, u"FindFurthestPoint() Error");
    }
    EXPECT_TRUE((md->itsSlider.itsNode == MazePoint {1, 0, 0, 0}));
    EXPECT_TRUE((md->itsGoal == MazePoint {0, 0, 0, 0}));
    EXPECT_EQ(EdgeCount(*md), 15);  // the maze itself was made
}

TEST(Maze, OneFailedSearchStillGivesDistinctBallAndGoal)
{
    // Either search alone failing: the other still gives a real node.
    for (unsigned int theSeed = 1; theSeed <= 40; theSeed++)
        for (int theFailingSearch : {2, 3}) {
            std::unique_ptr<ModelData> md = MakeModelData();
            srandom(theSeed);
            ErrorRecorder theRecorder;
            {
                FailingAllocations theFailure({theFailingSearch});
                ResetMaze(md.get(), 3);
            }
            EXPECT_EQ(theRecorder.errors().size(), 1u);
            EXPECT_FALSE(md->itsSlider.itsNode == md->itsGoal) << "seed " << theSeed;
        }
}

}  // namespace
