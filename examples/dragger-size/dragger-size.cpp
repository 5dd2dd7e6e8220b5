/*
 * dragger-size: "Dragger Edits Cone Radius"
 *
 * Shows:    a dragger as an input device for any field. A one-axis
 *           translate dragger sits at the origin, a cone stands 3 units
 *           above it. The dragger's translation goes into an engine that
 *           splits the vector into its components; the x component is
 *           connected to the cone's base radius. Sliding the dragger along
 *           its axis widens or narrows the cone, with no code of the
 *           program's own running after start-up.
 * Controls: Escape (or the arrow button) switches between viewing and
 *           picking; in picking mode, drag the dragger's arrow bar left or
 *           right. In viewing mode, left drag turns the view, middle drag
 *           pans, left + middle drag zooms. Close the window to quit.
 * Data:     none.
 */

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/engines/SoCompose.h>
#include <Inventor/nodes/SoCone.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // A dragger is a node: it draws its own handle and moves it under the
    // mouse, keeping the result in its translation field. It moves only
    // along its local x axis, here the world's x axis. Starting 1 unit to
    // the right gives the cone a base radius of 1.
    SoTranslate1Dragger *myDragger = new SoTranslate1Dragger;
    root->addChild(myDragger);
    myDragger->translation.setValue(1, 0, 0);

    // The dragger moves only itself: its translation does not reach the
    // nodes after it, so the cone stays put and only its size changes.
    SoTransform *myTransform = new SoTransform;
    SoCone *myCone = new SoCone;
    root->addChild(myTransform);
    root->addChild(myCone);
    myTransform->translation.setValue(0, 3, 0);

    // A vector cannot be connected to a float, so an engine stands between
    // them: it takes the dragger's vector and offers its components as
    // separate outputs. Only x is used; the radius is passed on as it is,
    // zero or negative included. The engine belongs to no group: the
    // connection to the cone keeps it alive.
    SoDecomposeVec3f *myEngine = new SoDecomposeVec3f;
    myEngine->vector.connectFrom(&myDragger->translation);
    myCone->bottomRadius.connectFrom(&myEngine->x);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Dragger Edits Cone Radius");
    myViewer->viewAll();
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
