// SPDX-License-Identifier: GPL-3.0-or-later
// Maze generation: a random spanning tree of the n⁴ grid by a randomised
// Kruskal merge, with the ball and the goal at the two ends of a longest path.
#pragma once

#include "KesmorModelData.h"

typedef struct {
    MazePoint itsNode;  // the lower end
    uint8_t itsDirection;  // 0..3
} PotentialEdge;

void ResetMaze(ModelData *md, unsigned int aMazeSize);

// The first steps of ResetMaze. InitPotentialEdgeList allocates the list of all
// 4·n³·(n−1) candidates (release it with TarvexFree); when memory runs out it
// leaves the list null and the count 0.
void InitPotentialEdgeList(
    unsigned int aMazeSize, PotentialEdge **anEdgeList, unsigned int *anEdgeCount);
void RandomizePotentialEdgeList(PotentialEdge *anEdgeList, unsigned int anEdgeCount);

// Writes to aFurthestPoint the node that a breadth-first search from aStart reaches last.
void FindFurthestPoint(ModelData *md, MazePoint aStart, MazePoint *aFurthestPoint);
