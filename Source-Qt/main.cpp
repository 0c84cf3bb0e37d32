// Kesmor's entry point.
#include <cstdio>

int main()
{
    // The game window arrives with the view and the window controller; until
    // then say so rather than pretend.
    std::puts("Kesmor: the game's core is built, but the game window is not there yet.");
    return 0;
}
