/*
 * mech-figure: "Robot"
 *
 * Shows:    separators and shared instancing. A standing figure is built
 *           from a cylinder body, a sphere head and two legs. The leg is one
 *           group, built once and added under two separators, each with its
 *           own transform: one node with two parents, drawn twice. A change
 *           to it would show in both legs.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none.
 */

#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdlib>

#include "../Viewer.h"

// Builds the figure and returns it unreferenced; the caller's addChild
// owns it.
SoSeparator *makeRobot()
{
    // The leg, a plain group: the calf and foot translations add up, so the
    // calf hangs below the thigh and the foot below the calf, a little
    // forward.
    SoGroup *leg = new SoGroup;
    SoCube *thigh = new SoCube;
    thigh->width = 1.2;
    thigh->height = 2.2;
    thigh->depth = 1.1;
    SoTransform *calfTransform = new SoTransform;
    calfTransform->translation.setValue(0.0, -2.25, 0.0);
    SoCube *calf = new SoCube;
    calf->width = 1.0;
    calf->height = 2.2;
    calf->depth = 1.0;
    SoTransform *footTransform = new SoTransform;
    footTransform->translation.setValue(0.0, -1.5, 0.5);
    SoCube *foot = new SoCube;
    foot->width = 0.8;
    foot->height = 0.8;
    foot->depth = 2.0;
    leg->addChild(thigh);
    leg->addChild(calfTransform);
    leg->addChild(calf);
    leg->addChild(footTransform);
    leg->addChild(foot);

    // Each leg is a separator holding its own placement and the shared leg.
    // The separator keeps the leg's accumulated transforms from reaching
    // whatever comes after it.
    SoTransform *leftTransform = new SoTransform;
    leftTransform->translation.setValue(1.0, -4.25, 0.0);
    SoSeparator *leftLeg = new SoSeparator;
    leftLeg->addChild(leftTransform);
    leftLeg->addChild(leg);

    SoTransform *rightTransform = new SoTransform;
    rightTransform->translation.setValue(-1.0, -4.25, 0.0);
    SoSeparator *rightLeg = new SoSeparator;
    rightLeg->addChild(rightTransform);
    rightLeg->addChild(leg);  // the same node again: now it has two parents

    // The body: the legs come after the bronze material inside it, so they
    // are bronze too, and they are placed relative to the body's transform.
    SoTransform *bodyTransform = new SoTransform;
    bodyTransform->translation.setValue(0.0, 3.0, 0.0);
    SoMaterial *bronze = new SoMaterial;
    bronze->ambientColor.setValue(0.33, 0.22, 0.27);
    bronze->diffuseColor.setValue(0.78, 0.57, 0.11);
    bronze->specularColor.setValue(0.99, 0.94, 0.81);
    bronze->shininess = 0.28;
    SoCylinder *bodyCylinder = new SoCylinder;
    bodyCylinder->radius = 2.5;
    bodyCylinder->height = 6.0;
    SoSeparator *body = new SoSeparator;
    body->addChild(bodyTransform);
    body->addChild(bronze);
    body->addChild(bodyCylinder);
    body->addChild(leftLeg);
    body->addChild(rightLeg);

    // The head: a silver sphere above the body, half as big again. Its own
    // separator keeps the bronze and the body's transform out of it.
    SoTransform *headTransform = new SoTransform;
    headTransform->translation.setValue(0.0, 7.5, 0.0);
    headTransform->scaleFactor.setValue(1.5, 1.5, 1.5);
    SoMaterial *silver = new SoMaterial;
    silver->ambientColor.setValue(0.2, 0.2, 0.2);
    silver->diffuseColor.setValue(0.6, 0.6, 0.6);
    silver->specularColor.setValue(0.5, 0.5, 0.5);
    silver->shininess = 0.5;
    SoSphere *headSphere = new SoSphere;
    SoSeparator *head = new SoSeparator;
    head->addChild(headTransform);
    head->addChild(silver);
    head->addChild(headSphere);

    SoSeparator *robot = new SoSeparator;
    robot->addChild(body);
    robot->addChild(head);
    return robot;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(makeRobot());

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Robot");
    myViewer->show();
    myViewer->viewAll();  // fit the camera to the whole figure

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
