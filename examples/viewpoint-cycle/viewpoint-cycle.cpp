/*
 * viewpoint-cycle: "Cameras"
 *
 * Shows:    cameras, and a blinker that switches between them. Three
 *           cameras stand in a blinker, which makes one child at a time the
 *           active one and moves on to the next by itself: an orthographic
 *           camera and a perspective camera, both fitted to the whole
 *           scene, and a second perspective camera fitted the same way and
 *           then moved off to the side, upwards and back. The window shows
 *           the bench through each of them in turn, without end.
 * Controls: none; close the window to quit.
 * Data:     ../../Data/models/parkbench.iv (a park bench with a slatted
 *           wooden seat and back on cast-iron sides; its wood takes the
 *           program's material). A missing or unreadable file ends the
 *           program with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoBlinker.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The blinker is a switch that turns itself: at its default speed it
    // makes each camera active in turn, one cycle through all three per
    // second. It stands in a plain group of its own, not a separator: a
    // separator would restore the view at its end, and the camera would
    // then show nothing that comes after it.
    SoBlinker *myBlinker = new SoBlinker;
    // Started at its first camera. A blinker left as made shows none of
    // its children until its first step is over (Coin 4.0.0, measured:
    // the switch keeps its -1 until then), and the window would stay
    // black for the first third of a second; with one of its fields set
    // first, it shows child 0 from the start.
    myBlinker->whichChild = 0;
    SoGroup *bs = new SoGroup;
    root->addChild(bs);
    bs->addChild(myBlinker);

    SoOrthographicCamera *orthoViewAll = new SoOrthographicCamera;
    SoPerspectiveCamera *perspViewAll = new SoPerspectiveCamera;
    SoPerspectiveCamera *perspOffCenter = new SoPerspectiveCamera;
    myBlinker->addChild(orthoViewAll);
    myBlinker->addChild(perspViewAll);
    myBlinker->addChild(perspOffCenter);

    // A render area brings no light of its own.
    root->addChild(new SoDirectionalLight);

    SoInput myInput;
    if (!myInput.openFile("../../Data/models/parkbench.iv", FALSE)) exit(1);
    SoSeparator *fileContents = SoDB::readAll(&myInput);
    if (fileContents == NULL) exit(1);

    // The bench's wood carries no colour of its own and takes this one.
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(0.8, 0.23, 0.03);
    root->addChild(myMaterial);
    root->addChild(fileContents);

    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);

    // Fitting a camera places it, and sets its view volume, so that the
    // whole scene is in view in a window of this size and shape: the
    // render area's size now, before its window is first shown.
    SbViewportRegion myRegion(myRenderArea->getSize());
    orthoViewAll->viewAll(root, myRegion, 1.0);
    perspViewAll->viewAll(root, myRegion, 1.0);
    perspOffCenter->viewAll(root, myRegion, 1.0);

    // Move the third camera to the side, up and back from where fitting
    // put it. Its orientation stays as fitting made it, so it keeps looking
    // the same way, now at the scene from above and from one side.
    SbVec3f initialPos = perspOffCenter->position.getValue();
    float x, y, z;
    initialPos.getValue(x, y, z);
    perspOffCenter->position.setValue(x + x / 2., y + 50.f + y / 2., z + z / 4.);

    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Cameras");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
