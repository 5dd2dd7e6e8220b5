/*
 * windmill-vanes: "Windmill"
 *
 * Shows:    a self-animating node. A rotor is a rotation node that turns
 *           itself: placed between the tower and the vanes of a windmill,
 *           it turns the vanes about the z axis, a fifth of a turn a
 *           second, while the tower before it stands still. No engine and
 *           no code run per frame.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/windmillTower.iv (the tower and its cap) and
 *           ../../Data/models/windmillVanes.iv (the four vanes round their
 *           hub at the origin, facing +z). When either is missing or does
 *           not read, the reason is printed and the program ends with
 *           status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/nodes/SoRotor.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/read-file.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // readFile has said on standard error what went wrong; a windmill
    // without its tower or its vanes is not worth showing.
    SoSeparator *windmillTower = readFile("../../Data/models/windmillTower.iv");
    if (windmillTower == NULL) exit(1);
    root->addChild(windmillTower);

    // The rotor turns about the axis of its rotation field, from the
    // field's angle on; speed is in turns a second. With an angle of 0, as
    // here, the field holds the identity rotation, which keeps no axis, and
    // the toolkit then turns the rotor about z whatever axis was given
    // (another axis needs an angle other than 0); z is the axis wanted here.
    // The rotor stands directly in root, so it turns everything after it,
    // the vanes, about the z axis through root's origin, where their hub is.
    SoRotor *myRotor = new SoRotor;
    myRotor->rotation.setValue(SbVec3f(0.0, 0.0, 1.0), 0.0);
    myRotor->speed = 0.2;
    root->addChild(myRotor);

    SoSeparator *windmillVanes = readFile("../../Data/models/windmillVanes.iv");
    if (windmillVanes == NULL) exit(1);
    root->addChild(windmillVanes);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Windmill");
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
