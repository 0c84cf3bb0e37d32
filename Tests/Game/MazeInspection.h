// SPDX-License-Identifier: GPL-3.0-or-later
// Independent views of a generated maze for the tests: its edges, and
// breadth-first distances computed without the game's own search.
#pragma once

#include "KesmorModelData.h"
#include "MazeWalk.h"

#include <queue>
#include <vector>

inline bool operator==(const MazePoint &a, const MazePoint &b)
{
    return SameNode(a, b);
}

// Adjacency from the outbound flags only, so the inbound flags are checked separately.
inline std::vector<std::vector<int>> Adjacency(const ModelData &md)
{
    unsigned int n = md.itsMazeSize;
    std::vector<std::vector<int>> theAdjacency(n * n * n * n);
    for (int i = 0; i < (int)theAdjacency.size(); i++) {
        MazePoint p = NodeFromIndex(i, n);
        for (int d = 0; d < 4; d++) {
            if (!md.itsNodes[p.x][p.y][p.z][p.w].itsOutbound[d]
                || NodeCoordinate(p, d) + 1 >= (int)n)
                continue;
            MazePoint q = p;
            NodeCoordinate(q, d)++;
            theAdjacency[i].push_back(NodeIndex(q, n));
            theAdjacency[NodeIndex(q, n)].push_back(i);
        }
    }
    return theAdjacency;
}

inline std::vector<int> Distances(const std::vector<std::vector<int>> &anAdjacency, int aStart)
{
    std::vector<int> theDistances(anAdjacency.size(), -1);
    std::queue<int> theQueue;
    theDistances[aStart] = 0;
    theQueue.push(aStart);
    while (!theQueue.empty()) {
        int v = theQueue.front();
        theQueue.pop();
        for (int u : anAdjacency[v])
            if (theDistances[u] < 0) {
                theDistances[u] = theDistances[v] + 1;
                theQueue.push(u);
            }
    }
    return theDistances;
}

inline int EdgeCount(const ModelData &md)
{
    int theCount = 0;
    for (const std::vector<int> &theNeighbours : Adjacency(md))
        theCount += (int)theNeighbours.size();
    return theCount / 2;
}
