/*
 * handle-swap: "Attaching Manipulators"
 *
 * Shows:    manipulators swapped in and out of a scene by selection. A
 *           cube, a sphere and a desk lamp read from a file stand under a
 *           selection node. Selecting one puts a manipulator in the place
 *           of the transform that governs it, so the mouse can move, turn
 *           and scale it: a trackball for the cube, a handle box for the
 *           sphere, a transform box for the lamp. The sphere has no
 *           transform at first: one is made and put before it the first
 *           time. Deselecting puts a plain transform back, holding the
 *           values the manipulator reached, so the object stays where it
 *           was left. While a manipulator is dragged, its object turns red.
 * Controls: Escape (or the arrow button) switches between viewing and
 *           picking. In picking mode a click on an object selects it alone,
 *           Shift-click adds another, and a click on empty space deselects
 *           all. A selected object's manipulator surrounds it and takes the
 *           presses on it: drag its parts to move, turn or scale the
 *           object. In viewing mode, left drag turns the view, middle drag
 *           pans, left + middle drag zooms. Close the window to quit.
 * Data:     ../../Data/models/luxo.iv (an articulated desk lamp). A missing
 *           or unreadable file ends the program with status 1.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoPath.h>
#include <Inventor/draggers/SoDragger.h>
#include <Inventor/manips/SoHandleBoxManip.h>
#include <Inventor/manips/SoTrackballManip.h>
#include <Inventor/manips/SoTransformBoxManip.h>
#include <Inventor/nodekits/SoWrapperKit.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoLight.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSelection.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdlib>

#include "../Viewer.h"

// The separator that holds the three objects.
SoSeparator *root;

// One manipulator per object, made once and kept for the whole run, so it
// can be put into the scene again at every selection.
SoHandleBoxManip *myHandleBox;
SoTrackballManip *myTrackball;
SoTransformBoxManip *myTransformBox;

// While an object is selected: the path to the node its manipulator has
// replaced, which is where the manipulator now is.
SoPath *handleBoxPath = NULL;
SoPath *trackballPath = NULL;
SoPath *transformBoxPath = NULL;

// Whether a transform standing before this node would move it: groups,
// shapes, cameras and lights are placed by the transform before them.
// A transform search stops at such a node, since a transform in front of
// it belongs to it.
SbBool isTransformable(SoNode *myNode)
{
    if (myNode->isOfType(SoGroup::getClassTypeId()) ||
        myNode->isOfType(SoShape::getClassTypeId()) ||
        myNode->isOfType(SoCamera::getClassTypeId()) ||
        myNode->isOfType(SoLight::getClassTypeId()))
        return TRUE;
    return FALSE;
}

// A path to the transform that governs the tail of inputPath, making one
// and putting it in place when there is none. The caller references the
// result.
SoPath *createTransformPath(SoPath *inputPath)
{
    int pathLength = inputPath->getLength();
    if (pathLength < 2) return NULL;

    SoNode *tail = inputPath->getTail();

    // A node kit has a transform part of its own: ask the kit for the path
    // to it, made if it is not there yet.
    if (tail->isOfType(SoBaseKit::getClassTypeId())) {
        SoBaseKit *kit = (SoBaseKit *)tail;
        return kit->createPathToPart("transform", TRUE, inputPath);
    }

    SoTransform *editXf = NULL;
    SoGroup *parent;
    SbBool isTailGroup = tail->isOfType(SoGroup::getClassTypeId());

    if (!isTailGroup) {
        // A shape: look back through its siblings for the nearest transform
        // before it, up to the previous node that a transform would also
        // move (that one's transform is not the shape's alone).
        parent = (SoGroup *)inputPath->getNode(pathLength - 2);
        int tailIndx = parent->findChild(tail);

        for (int i = tailIndx; (i >= 0) && (editXf == NULL); i--) {
            SoNode *myNode = parent->getChild(i);
            if (myNode->isOfType(SoTransform::getClassTypeId()))
                editXf = (SoTransform *)myNode;
            else if (i != tailIndx && isTransformable(myNode))
                break;
        }
        // None: a new one directly before the shape.
        if (editXf == NULL) {
            editXf = new SoTransform;
            parent->insertChild(editXf, tailIndx);
        }
    }
    else {
        // A group: its own children are what it holds; look forwards for a
        // transform before the first child that one would move.
        parent = (SoGroup *)tail;
        int i;
        for (i = 0; (i < parent->getNumChildren()) && (editXf == NULL); i++) {
            SoNode *myNode = parent->getChild(i);
            if (myNode->isOfType(SoTransform::getClassTypeId()))
                editXf = (SoTransform *)myNode;
            else if (isTransformable(myNode))
                break;
        }
        if (editXf == NULL) {
            editXf = new SoTransform;
            parent->insertChild(editXf, i);
        }
    }

    // The same path, now ending at the transform's parent, and one step on
    // to the transform. The copy is taken after any insertion: the path has
    // followed the shape to its new index.
    SoPath *pathToXform = inputPath->copy();
    pathToXform->ref();
    if (!isTailGroup) pathToXform->pop();

    int xfIndex = parent->findChild(editXf);
    pathToXform->append(xfIndex);
    pathToXform->unrefNoDelete();
    return pathToXform;
}

// Called by the selection node when an object has been selected.
void selectionCallback(void *, SoPath *selectionPath)
{
    SoPath *xformPath = createTransformPath(selectionPath);
    if (xformPath == NULL) return;
    xformPath->ref();

    // replaceNode takes the transform's values and puts the manipulator
    // where the transform was, in its group or as the kit's part.
    if (selectionPath->getTail()->isOfType(SoSphere::getClassTypeId())) {
        handleBoxPath = xformPath;
        myHandleBox->replaceNode(xformPath);
    }
    else if (selectionPath->getTail()->isOfType(SoCube::getClassTypeId())) {
        trackballPath = xformPath;
        myTrackball->replaceNode(xformPath);
    }
    else if (selectionPath->getTail()->isOfType(SoWrapperKit::getClassTypeId())) {
        transformBoxPath = xformPath;
        myTransformBox->replaceNode(xformPath);
    }
}

// Called by the selection node when an object has been deselected.
void deselectionCallback(void *, SoPath *deselectionPath)
{
    // replaceManip with no transform given makes a new one holding the
    // manipulator's current values and puts it in the manipulator's place.
    if (deselectionPath->getTail()->isOfType(SoSphere::getClassTypeId())) {
        myHandleBox->replaceManip(handleBoxPath, NULL);
        handleBoxPath->unref();
        handleBoxPath = NULL;
    }
    else if (deselectionPath->getTail()->isOfType(SoCube::getClassTypeId())) {
        myTrackball->replaceManip(trackballPath, NULL);
        trackballPath->unref();
        trackballPath = NULL;
    }
    else if (deselectionPath->getTail()->isOfType(SoWrapperKit::getClassTypeId())) {
        myTransformBox->replaceManip(transformBoxPath, NULL);
        transformBoxPath->unref();
        transformBoxPath = NULL;
    }
}

// A manipulator's dragger calls these when a drag begins and ends; the
// material was given when they were registered.
void dragStartCallback(void *myMaterial, SoDragger *)
{
    ((SoMaterial *)myMaterial)->diffuseColor.setValue(1, 0.2, 0.2);
}

void dragFinishCallback(void *myMaterial, SoDragger *)
{
    ((SoMaterial *)myMaterial)->diffuseColor.setValue(0.8, 0.8, 0.8);
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The selection node is the root: clicks on the shapes below it select
    // and deselect them, by its default policy, and it calls back for each.
    SoSelection *selectionRoot = new SoSelection;
    selectionRoot->ref();
    selectionRoot->addSelectionCallback(selectionCallback, NULL);
    selectionRoot->addDeselectionCallback(deselectionCallback, NULL);

    root = new SoSeparator;
    selectionRoot->addChild(root);

    // The lamp inside a wrapper kit: the kit brings the transform and
    // material parts the file's scene lacks. A pick anywhere on the lamp
    // reports the kit, not the shape inside it, as the selected object.
    SoWrapperKit *myWrapperKit = new SoWrapperKit;
    root->addChild(myWrapperKit);

    SoInput myInput;
    if (!myInput.openFile("../../Data/models/luxo.iv")) exit(1);
    SoSeparator *objectFromFile = SoDB::readAll(&myInput);
    if (objectFromFile == NULL) exit(1);

    myWrapperKit->setPart("contents", objectFromFile);
    myWrapperKit->set("transform { translation 3 -1 0 }");
    SoMaterial *wrapperMat = (SoMaterial *)myWrapperKit->getPart("material", TRUE);
    wrapperMat->diffuseColor.setValue(0.8, 0.8, 0.8);

    // The cube has a transform of its own, found behind its material.
    SoSeparator *cubeRoot = new SoSeparator;
    SoTransform *cubeXform = new SoTransform;
    cubeXform->translation.setValue(-4, 0, 0);
    root->addChild(cubeRoot);
    cubeRoot->addChild(cubeXform);
    SoMaterial *cubeMat = new SoMaterial;
    cubeMat->diffuseColor.setValue(0.8, 0.8, 0.8);
    cubeRoot->addChild(cubeMat);
    cubeRoot->addChild(new SoCube);

    // The sphere has none: its first selection makes one.
    SoSeparator *sphereRoot = new SoSeparator;
    SoMaterial *sphereMat = new SoMaterial;
    root->addChild(sphereRoot);
    sphereRoot->addChild(sphereMat);
    sphereRoot->addChild(new SoSphere);
    sphereMat->diffuseColor.setValue(0.8, 0.8, 0.8);

    // Referenced here, the manipulators outlive every swap out of the scene.
    myHandleBox = new SoHandleBoxManip;
    myHandleBox->ref();
    myTrackball = new SoTrackballManip;
    myTrackball->ref();
    myTransformBox = new SoTransformBoxManip;
    myTransformBox->ref();

    // Each manipulator works through a dragger, which reports the start and
    // the end of every drag; the material tells the callbacks what to paint.
    SoDragger *trackballDragger = myTrackball->getDragger();
    trackballDragger->addStartCallback(dragStartCallback, cubeMat);
    trackballDragger->addFinishCallback(dragFinishCallback, cubeMat);
    SoDragger *handleBoxDragger = myHandleBox->getDragger();
    handleBoxDragger->addStartCallback(dragStartCallback, sphereMat);
    handleBoxDragger->addFinishCallback(dragFinishCallback, sphereMat);
    SoDragger *transformBoxDragger = myTransformBox->getDragger();
    transformBoxDragger->addStartCallback(dragStartCallback, wrapperMat);
    transformBoxDragger->addFinishCallback(dragFinishCallback, wrapperMat);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(selectionRoot);
    myViewer->setTitle("Attaching Manipulators");
    myViewer->show();
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
