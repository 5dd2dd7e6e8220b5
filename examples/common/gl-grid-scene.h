// gl-grid-scene.h - a line grid drawn with raw OpenGL, and the small toolkit
// scene (a red cube and a blue sphere) that stands over it.
//
// Shared by the programs that mix OpenGL drawing with the toolkit's own
// rendering. The grid is no node: it is a table of points that drawFloor
// sends to OpenGL directly, so the program that calls it decides, with its
// own GL state, where the lines go and how they look.
#ifndef EXAMPLES_COMMON_GL_GRID_SCENE_H
#define EXAMPLES_COMMON_GL_GRID_SCENE_H

class SoGroup;

// The 9 x 9 grid points, row by row: point 9 * row + column lies at
// x = -5 + 1.25 * column, y = 0, z = -5 + 1.25 * row. Zero until buildFloor.
extern float floorObj[81][3];

// Fills floorObj. Call it once, before the first drawFloor.
void buildFloor();

// Draws the grid's 18 lines (9 along x, 9 along z) from floorObj. Needs a
// current OpenGL context, outside glBegin/glEnd. It sets no colour, width,
// lighting or matrix: the caller's state decides all of those.
void drawFloor();

// Appends a light model, a directional light, and a red cube at (-2, -2, 0)
// and a blue sphere at (2, -2, 0) to root. No separator: the transforms and
// materials reach whatever the caller adds after them.
void buildScene(SoGroup *root);

#endif // EXAMPLES_COMMON_GL_GRID_SCENE_H
