/*
 * lamp-pair: "Lights"
 *
 * Shows:    lights, and a light that moves. A cone is lit by two coloured
 *           lights and nothing else: a fixed red directional light shining
 *           down and away from the viewer, and a green point light that a
 *           shuttle carries to and fro by itself. The shuttle and the
 *           point light sit in a transform separator, so the shuttle's
 *           translation moves only the light, while the light still shines
 *           on the cone after it. The viewer's white headlight is off.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none.
 */

#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPointLight.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShuttle.h>
#include <Inventor/nodes/SoTransformSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // A directional light shines from infinitely far away along one
    // direction: here down and away from the viewer, so the cone's top
    // and front catch the red.
    SoDirectionalLight *myDirLight = new SoDirectionalLight;
    myDirLight->direction.setValue(0, -1, -1);
    myDirLight->color.setValue(1, 0, 0);
    root->addChild(myDirLight);

    // A transform separator saves and restores only the transformation,
    // not the rest of the state. The shuttle's translation places the
    // point light and stops at the end of the group; the light itself
    // stays on and lights the cone that follows.
    SoTransformSeparator *myTransformSeparator = new SoTransformSeparator;
    root->addChild(myTransformSeparator);

    // The shuttle is a translation that animates itself: at its default
    // speed it swings between its two end points once a second.
    SoShuttle *myShuttle = new SoShuttle;
    myTransformSeparator->addChild(myShuttle);
    myShuttle->translation0.setValue(-2, -1, 3);
    myShuttle->translation1.setValue(1, 2, -3);

    // A point light shines in all directions from its location, here its
    // default (0, 0, 1), moved by the shuttle's translation.
    SoPointLight *myPointLight = new SoPointLight;
    myTransformSeparator->addChild(myPointLight);
    myPointLight->color.setValue(0, 1, 0);

    root->addChild(new SoCone);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Lights");

    // The viewer adds a white light that follows its camera; without it
    // the cone shows only the scene's own red and green.
    myViewer->setHeadlight(FALSE);
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
