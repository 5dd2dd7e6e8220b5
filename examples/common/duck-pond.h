// duck-pond.h - the pond scene that the duck programs share, and the mouse
// callback that opens and closes a duck's gate.
//
// The scene is seen from a fixed camera and tilted towards it by 20 degrees
// about x. In that tilted frame the pond is a flat disc of radius 4 whose
// surface lies at y = -6.475, and the ducks' transforms place the origin of
// the duck model at y = 0 (2.24 lower for the smaller duck, scaled less): the
// model is drawn below its own origin, so that it floats there (see
// Data/models/duck.iv).
#ifndef EXAMPLES_COMMON_DUCK_POND_H
#define EXAMPLES_COMMON_DUCK_POND_H

#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoTranslation.h>

class SoEventCallback;
class SoGate;
class SoRotationXYZ;
class SoSeparator;

// Adds the camera, a directional light and the 20-degree tilt to `root`, in
// that order: everything added after them is seen tilted.
void addPondView(SoSeparator *root);

// The three nodes of the pond's water, each new and unreferenced, for the
// pond's separator: its blue material, the drop from the tilted frame's
// origin down to the water, and the flat cylinder of the water itself.
SoMaterial *makeWaterMaterial();
SoTranslation *makePondDrop();
SoCylinder *makeWaterCylinder();

// Makes the engines that swing one duck round the pond: an elapsed-time
// engine feeds a gate, and the gate's output drives `duckRotXYZ`, turned to
// the vertical axis. The gate is returned closed (enable FALSE): the duck
// keeps its angle until the gate is opened.
SoGate *makeDuckGate(SoRotationXYZ *duckRotXYZ);

// Event callback for mouse-button events; userData is the SoGate to toggle.
// A press of any button opens a closed gate or closes an open one and
// marks the event handled; a release changes nothing and is let through.
void myMousePressCB(void *userData, SoEventCallback *eventCB);

#endif // EXAMPLES_COMMON_DUCK_POND_H
