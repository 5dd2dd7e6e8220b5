/*
 * obelisk-polygons: "Face Set: Obelisk"
 *
 * Shows:    a face set: polygons listed one after another, each taking the
 *           next few points of a coordinate node. Four triangles make the
 *           pyramid at the top, four four-sided faces the tapering shaft.
 *           One normal per face, bound per face, gives each face one even
 *           shade of the grey material.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none; the tables are below.
 */

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoFaceSet.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoNormal.h>
#include <Inventor/nodes/SoNormalBinding.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

// The corners of the faces, in face order: each face takes the next
// numvertices[k] points. Shared corners are repeated, since a face set does
// not share points between faces.
static const float vertices[28][3] = {
    {0, 30, 0}, {-2, 27, 2}, {2, 27, 2},             // top front
    {0, 30, 0}, {-2, 27, -2}, {-2, 27, 2},           // top left
    {0, 30, 0}, {2, 27, -2}, {-2, 27, -2},           // top back
    {0, 30, 0}, {2, 27, 2}, {2, 27, -2},             // top right
    {-2, 27, 2}, {-4, 0, 4}, {4, 0, 4}, {2, 27, 2},      // front side
    {-2, 27, -2}, {-4, 0, -4}, {-4, 0, 4}, {-2, 27, 2},  // left side
    {2, 27, -2}, {4, 0, -4}, {-4, 0, -4}, {-2, 27, -2},  // back side
    {2, 27, 2}, {4, 0, 4}, {4, 0, -4}, {2, 27, -2},      // right side
};

// Four triangles, then four quadrilaterals.
static const int32_t numvertices[8] = {3, 3, 3, 3, 4, 4, 4, 4};

// One normal per face, in face order: the direction each face looks.
static const float norms[8][3] = {
    {0, .555, .832}, {-.832, .555, 0},             // top front, left
    {0, .555, -.832}, {.832, .555, 0},             // top back, right
    {0, .0739, .9973}, {-.9972, .0739, 0},         // side front, left
    {0, .0739, -.9973}, {.9972, .0739, 0},         // side back, right
};

// Builds the obelisk; returned with reference count 0, so that the
// caller's addChild takes ownership.
SoSeparator *makeObeliskFaceSet()
{
    SoSeparator *obelisk = new SoSeparator;
    obelisk->ref();

    // Normal k applies to the whole of face k, and no normals need to be
    // worked out by the toolkit.
    SoNormal *myNormals = new SoNormal;
    myNormals->vector.setValues(0, 8, norms);
    obelisk->addChild(myNormals);
    SoNormalBinding *myNormalBinding = new SoNormalBinding;
    myNormalBinding->value = SoNormalBinding::PER_FACE;
    obelisk->addChild(myNormalBinding);

    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(.4, .4, .4);
    obelisk->addChild(myMaterial);

    SoCoordinate3 *myCoords = new SoCoordinate3;
    myCoords->point.setValues(0, 28, vertices);
    obelisk->addChild(myCoords);

    SoFaceSet *myFaceSet = new SoFaceSet;
    myFaceSet->numVertices.setValues(0, 8, numvertices);
    obelisk->addChild(myFaceSet);

    obelisk->unrefNoDelete();
    return obelisk;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(makeObeliskFaceSet());

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Face Set: Obelisk");
    myViewer->show();
    // The viewer's camera is placed to take in the whole obelisk.
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
