/*
 * neon-sign: "Neon"
 *
 * Shows:    blinkers, switches that flip by themselves. Three named parts
 *           are taken out of one sign file by name: "EAT AT" is always lit,
 *           "ZORVA'S" blinks twice a second under one blinker and the frame
 *           once every two seconds under another.
 * Controls: none; close the window to quit.
 * Data:     ../../Data/models/eatAtZorvas.iv (the sign, with separators
 *           named EatAt, Zorvas and Frame). A missing or unreadable file, or
 *           one without those three parts, ends the program with status 1;
 *           a part that is not there is named on standard error: "The sign
 *           has no separator named Zorvas".
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoBlinker.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"

// The separator that the file read last gave `name`. NULL, with a message,
// if there is none: the scene must not be given a part that is not there.
SoSeparator *findSignPart(const char *name)
{
    SoNode *part = SoNode::getByName(name);
    if (part == NULL || !part->isOfType(SoSeparator::getClassTypeId())) {
        fprintf(stderr, "The sign has no separator named %s\n", name);
        return NULL;
    }
    return (SoSeparator *)part;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    root->addChild(myCamera);
    root->addChild(new SoDirectionalLight);

    // FALSE: a missing file is an error, which the toolkit reports.
    SoInput myInput;
    if (!myInput.openFile("../../Data/models/eatAtZorvas.iv", FALSE)) exit(1);
    SoSeparator *fileContents = SoDB::readAll(&myInput);
    if (fileContents == NULL) exit(1);

    // Names given in the file with DEF are known to the toolkit once it is
    // read. The file's own graph is not shown: the parts are shared into
    // this scene, each where it belongs. fileContents is never unreferenced,
    // so it keeps the parts it holds as well.
    SoSeparator *eatAt = findSignPart("EatAt");
    SoSeparator *zorva = findSignPart("Zorvas");
    SoSeparator *frame = findSignPart("Frame");
    if (eatAt == NULL || zorva == NULL || frame == NULL) exit(1);

    root->addChild(eatAt);

    // A blinker with one child shows it and hides it in turn; speed is in
    // cycles a second.
    SoBlinker *fastBlinker = new SoBlinker;
    root->addChild(fastBlinker);
    fastBlinker->speed = 2.0;
    fastBlinker->addChild(zorva);

    SoBlinker *slowBlinker = new SoBlinker;
    root->addChild(slowBlinker);
    slowBlinker->speed = 0.5;
    slowBlinker->addChild(frame);

    // The camera is fitted to the whole sign once, before the window shows,
    // for the render area's size.
    SoXtRenderArea *myRenderArea = new SoXtRenderArea(myWindow);
    SbViewportRegion myRegion(myRenderArea->getSize());
    myCamera->viewAll(root, myRegion, 1.0);

    myRenderArea->setSceneGraph(root);
    myRenderArea->setTitle("Neon");
    myRenderArea->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
