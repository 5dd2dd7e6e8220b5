/*
 * temple-sequence: "Transform Ordering"
 *
 * Shows:    that the order of transforms matters. Two copies of one temple
 *           stand side by side, each turned by the same quarter turn about
 *           x and scaled by the same (2, 1, 3), but in opposite order. The
 *           transform listed last acts first on the model: on the left the
 *           temple is stretched along its own z first and then turned, so
 *           it grows tall; on the right it is turned first and the stretch
 *           falls on its depth. The rotation, the scale and the model are
 *           each one node, used on both sides: only the translations that
 *           set the two copies apart are their own.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/temple.iv (a small classical temple on its
 *           steps, modelled lying on its back so that the quarter turn
 *           stands it up). A missing or unreadable file ends the program
 *           with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoRotationXYZ.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cmath>
#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // One separator per side, so that each side's transforms end with it.
    SoSeparator *leftSep = new SoSeparator;
    SoSeparator *rightSep = new SoSeparator;
    root->addChild(leftSep);
    root->addChild(rightSep);

    SoTranslation *leftTranslation = new SoTranslation;
    SoTranslation *rightTranslation = new SoTranslation;
    SoRotationXYZ *myRotation = new SoRotationXYZ;
    SoScale *myScale = new SoScale;
    leftTranslation->translation.setValue(-1.0, 0.0, 0.0);
    rightTranslation->translation.setValue(1.0, 0.0, 0.0);
    myRotation->angle = M_PI / 2;  // a quarter turn
    myRotation->axis = SoRotationXYZ::X;
    myScale->scaleFactor.setValue(2.0, 1.0, 3.0);

    // Each transform acts on everything after it in its group, so the one
    // nearest the model acts first. Left: scale, then rotate. Right:
    // rotate, then scale.
    leftSep->addChild(leftTranslation);
    leftSep->addChild(myRotation);
    leftSep->addChild(myScale);
    rightSep->addChild(rightTranslation);
    rightSep->addChild(myScale);
    rightSep->addChild(myRotation);

    SoInput myInput;
    if (!myInput.openFile("../../Data/models/temple.iv", FALSE)) exit(1);
    SoSeparator *fileContents = SoDB::readAll(&myInput);
    if (fileContents == NULL) exit(1);

    // The same model under both sides: two parents, one node.
    leftSep->addChild(fileContents);
    rightSep->addChild(fileContents);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Transform Ordering");
    myViewer->viewAll();
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
