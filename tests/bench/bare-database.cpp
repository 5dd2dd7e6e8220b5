/*
 * bare-database: no window
 *
 * The benchmark's yardstick for console programs, not a lesson: a process
 * that only readies the scene database and ends. Every console program's
 * run time is measured beside it.
 */

#include <Inventor/SoDB.h>

int main(int, char **)
{
    SoDB::init();
    return 0;
}
