// floor-scene.h - the plank floor under the curve and surface programs, and
// the shadow of their shapes on it.
#ifndef EXAMPLES_COMMON_FLOOR_SCENE_H
#define EXAMPLES_COMMON_FLOOR_SCENE_H

#include <Inventor/SbBasic.h>

class SoNode;
class SoSeparator;

// The floor as an Inventor scene text: a spot light and three panels of oak
// boards (../../Data/models/oak.rgb) with nail heads, in the plane y = 0.
extern const char floorData[];

// The floor group: floorData read from memory, moved down to y = -5 and
// doubled along x and z. With quarterTurn, the group first turns the floor a
// quarter turn about the vertical axis; a program that turns its whole scene
// instead passes FALSE. Not yet referenced: the caller's addChild owns it.
SoSeparator *makeFloor(SbBool quarterTurn);

// The shadow group: `shape` once more, flattened onto the floor at
// y = -4.9, unlit, dark brown, with the given transparency (0 opaque, 1
// invisible). `shape` is shared, not copied. Not yet referenced.
SoSeparator *makeShadow(SoNode *shape, float transparency);

#endif // EXAMPLES_COMMON_FLOOR_SCENE_H
