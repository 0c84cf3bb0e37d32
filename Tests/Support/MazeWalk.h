// SPDX-License-Identifier: GPL-3.0-or-later
// Walking a generated maze for the tests, without the game's own search: a
// node's coordinate along a direction, a node's index in a flat array, and the
// path from the ball's node to the goal along the maze's edges.
#pragma once

#include "KesmorModelData.h"

#include <cstdint>
#include <queue>
#include <vector>

// Direction d: 0 = x, 1 = y, 2 = z, 3 = w, the order of a node's edge flags.
inline uint8_t &NodeCoordinate(MazePoint &p, int d)
{
    return d == 0 ? p.x : d == 1 ? p.y : d == 2 ? p.z : p.w;
}

inline bool SameNode(const MazePoint &a, const MazePoint &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// x varies slowest, w fastest.
inline int NodeIndex(const MazePoint &p, unsigned int n)
{
    return ((p.x * n + p.y) * n + p.z) * n + p.w;
}

inline MazePoint NodeFromIndex(int anIndex, unsigned int n)
{
    MazePoint p;
    p.w = (uint8_t)(anIndex % n);
    anIndex /= n;
    p.z = (uint8_t)(anIndex % n);
    anIndex /= n;
    p.y = (uint8_t)(anIndex % n);
    p.x = (uint8_t)(anIndex / n);
    return p;
}

// The nodes from the ball's node to the goal, both included, along the edges
// (outbound and inbound flags both followed); empty if the goal is cut off.
inline std::vector<MazePoint> PathToGoal(const ModelData *md)
{
    const unsigned int n = md->itsMazeSize;
    std::vector<int> theParent(n * n * n * n, -1);
    std::queue<MazePoint> theQueue;
    const MazePoint theStart = md->itsSlider.itsNode;
    theParent[NodeIndex(theStart, n)] = NodeIndex(theStart, n);
    theQueue.push(theStart);
    while (!theQueue.empty()) {
        MazePoint v = theQueue.front();
        theQueue.pop();
        const MazeNode &theNode = md->itsNodes[v.x][v.y][v.z][v.w];
        for (int d = 0; d < 4; d++)
            for (int theStep : {1, -1}) {
                if (!(theStep > 0 ? theNode.itsOutbound[d] : theNode.itsInbound[d]))
                    continue;
                MazePoint u = v;
                NodeCoordinate(u, d) += (uint8_t)theStep;
                if (theParent[NodeIndex(u, n)] >= 0)
                    continue;
                theParent[NodeIndex(u, n)] = NodeIndex(v, n);
                theQueue.push(u);
            }
    }
    std::vector<MazePoint> thePath;
    int i = NodeIndex(md->itsGoal, n);
    if (theParent[i] < 0)
        return thePath;
    while (true) {
        thePath.insert(thePath.begin(), NodeFromIndex(i, n));
        if (theParent[i] == i)
            break;
        i = theParent[i];
    }
    return thePath;
}
