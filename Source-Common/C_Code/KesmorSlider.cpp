// Slider motion along the maze's edges, and the 4D shear.
#include "KesmorSlider.h"

double GetScaled4DShear(unsigned int aMazeSize, double a4DShear, double aW)
{
    return (aW / (double)(aMazeSize - 1)) * 2.0 * a4DShear - a4DShear;
}
