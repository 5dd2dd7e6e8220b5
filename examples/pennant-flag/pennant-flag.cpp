/*
 * pennant-flag: "Triangle Strip Set: Pennant"
 *
 * Shows:    a triangle strip set. Each strip is a run of points in which
 *           every point after the second closes a triangle with the two
 *           before it, so neighbouring triangles share two corners. Two
 *           strips, a waving pennant and the pole it flies from, take one
 *           colour each through a per-part material binding. Shape hints
 *           declare the order of the corners, which lets the toolkit light
 *           both sides of the thin flag.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none; the tables are below.
 */

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <Inventor/nodes/SoTriangleStripSet.h>

#include <cstdlib>

#include "../Viewer.h"

// The flag zigzags between its lower edge (even points) and its upper edge
// (odd points) from the pole out to the tip, folding back once and swinging
// back in z as it waves. The pole runs from top to bottom around a
// three-sided cross-section and closes on its first pair of points.
static const float vertexPositions[40][3] = {
    {0, 12, 0}, {0, 15, 0}, {2.1, 12.1, -.2}, {2.1, 14.6, -.2},           // flag
    {4, 12.5, -.7}, {4, 14.5, -.7}, {4.5, 12.6, -.8}, {4.5, 14.4, -.8},
    {5, 12.7, -1}, {5, 14.4, -1}, {4.5, 12.8, -1.4}, {4.5, 14.6, -1.4},
    {4, 12.9, -1.6}, {4, 14.8, -1.6}, {3.3, 12.9, -1.8}, {3.3, 14.9, -1.8},
    {3, 13, -2}, {3, 14.9, -2}, {3.3, 13.1, -2.2}, {3.3, 15, -2.2},
    {4, 13.2, -2.5}, {4, 15, -2.5}, {6, 13.5, -2.2}, {6, 14.8, -2.2},
    {8, 13.4, -2}, {8, 14.6, -2}, {10, 13.7, -1.8}, {10, 14.4, -1.8},
    {12, 14, -1.3}, {12, 14.5, -1.3}, {15, 14.9, -1.2}, {15, 15, -1.2},
    {-.5, 15, 0}, {-.5, 0, 0}, {0, 15, .5}, {0, 0, .5},                   // pole
    {0, 15, -.5}, {0, 0, -.5}, {-.5, 15, 0}, {-.5, 0, 0},
};

// Points in each strip: 32 for the flag (30 triangles), 8 for the pole (6).
static const int32_t numVertices[2] = {32, 8};

// Light blue for the flag, grey for the pole.
static const float colors[2][3] = {{.5, .5, 1}, {.4, .4, .4}};

// Builds the pennant and its pole; returned with reference count 0, so that
// the caller's ref() takes ownership.
SoSeparator *makePennant()
{
    SoSeparator *result = new SoSeparator;
    result->ref();

    // Counterclockwise corners: with the order known (and the shape left
    // open, not declared solid) the toolkit turns on two-sided lighting, so
    // the back of the flag is lit as well as its front.
    SoShapeHints *myHints = new SoShapeHints;
    myHints->vertexOrdering = SoShapeHints::COUNTERCLOCKWISE;
    result->addChild(myHints);

    // PER_PART: for a strip set a part is a strip, so strip k takes
    // colour k.
    SoMaterial *myMaterials = new SoMaterial;
    myMaterials->diffuseColor.setValues(0, 2, colors);
    result->addChild(myMaterials);
    SoMaterialBinding *myMaterialBinding = new SoMaterialBinding;
    myMaterialBinding->value = SoMaterialBinding::PER_PART;
    result->addChild(myMaterialBinding);

    SoCoordinate3 *myCoords = new SoCoordinate3;
    myCoords->point.setValues(0, 40, vertexPositions);
    result->addChild(myCoords);

    SoTriangleStripSet *myStrips = new SoTriangleStripSet;
    myStrips->numVertices.setValues(0, 2, numVertices);
    result->addChild(myStrips);

    result->unrefNoDelete();
    return result;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The builder's separator is the whole scene.
    SoSeparator *root = makePennant();
    root->ref();

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Triangle Strip Set: Pennant");
    myViewer->show();
    // The viewer's camera is placed to take in the flag and the whole pole.
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
