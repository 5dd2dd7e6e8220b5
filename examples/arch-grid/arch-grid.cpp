/*
 * arch-grid: "Quad Mesh: Arch"
 *
 * Shows:    a quadrilateral mesh. Its points form a grid of rows and
 *           columns, and every four neighbours make one four-sided face,
 *           so each inner point is shared by four faces. Twelve columns
 *           follow the curve of an arch from foot to foot; five rows go
 *           once around its cross-section (front, underside, back, top and
 *           back to the front), closing the bronze arch on itself.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none; the table is below.
 */

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoQuadMesh.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"

// Room for 160 points, of which the first 60 are given (the rest are zero
// and never used): 5 rows of 12, row r being points 12r to 12r + 11. The
// arch is thicker at its feet (z = +-1.5) than at its crown (z = +-0.5).
static const float vertexPositions[160][3] = {
    // Row 0: the outer curve, front.
    {-13.0, 0.0, 1.5}, {-10.3, 13.7, 1.2}, {-7.6, 21.7, 1.0}, {-5.0, 26.1, 0.8},
    {-2.3, 28.2, 0.6}, {-0.3, 28.8, 0.5}, {0.3, 28.8, 0.5}, {2.3, 28.2, 0.6},
    {5.0, 26.1, 0.8}, {7.6, 21.7, 1.0}, {10.3, 13.7, 1.2}, {13.0, 0.0, 1.5},
    // Row 1: the inner curve, front.
    {-10.0, 0.0, 1.5}, {-7.9, 13.2, 1.2}, {-5.8, 20.8, 1.0}, {-3.8, 25.0, 0.8},
    {-1.7, 27.1, 0.6}, {-0.2, 27.6, 0.5}, {0.2, 27.6, 0.5}, {1.7, 27.1, 0.6},
    {3.8, 25.0, 0.8}, {5.8, 20.8, 1.0}, {7.9, 13.2, 1.2}, {10.0, 0.0, 1.5},
    // Row 2: the inner curve, back.
    {-10.0, 0.0, -1.5}, {-7.9, 13.2, -1.2}, {-5.8, 20.8, -1.0}, {-3.8, 25.0, -0.8},
    {-1.7, 27.1, -0.6}, {-0.2, 27.6, -0.5}, {0.2, 27.6, -0.5}, {1.7, 27.1, -0.6},
    {3.8, 25.0, -0.8}, {5.8, 20.8, -1.0}, {7.9, 13.2, -1.2}, {10.0, 0.0, -1.5},
    // Row 3: the outer curve, back.
    {-13.0, 0.0, -1.5}, {-10.3, 13.7, -1.2}, {-7.6, 21.7, -1.0}, {-5.0, 26.1, -0.8},
    {-2.3, 28.2, -0.6}, {-0.3, 28.8, -0.5}, {0.3, 28.8, -0.5}, {2.3, 28.2, -0.6},
    {5.0, 26.1, -0.8}, {7.6, 21.7, -1.0}, {10.3, 13.7, -1.2}, {13.0, 0.0, -1.5},
    // Row 4: row 0 again, so that the last faces join the first.
    {-13.0, 0.0, 1.5}, {-10.3, 13.7, 1.2}, {-7.6, 21.7, 1.0}, {-5.0, 26.1, 0.8},
    {-2.3, 28.2, 0.6}, {-0.3, 28.8, 0.5}, {0.3, 28.8, 0.5}, {2.3, 28.2, 0.6},
    {5.0, 26.1, 0.8}, {7.6, 21.7, 1.0}, {10.3, 13.7, 1.2}, {13.0, 0.0, 1.5},
};

// Builds the arch; returned with reference count 0, so that the caller's
// ref() takes ownership.
SoSeparator *makeArch()
{
    SoSeparator *result = new SoSeparator;
    result->ref();

    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValue(.78, .57, .11);  // bronze
    result->addChild(myMaterial);

    // Only the 60 points of the mesh are copied into the node.
    SoCoordinate3 *myCoords = new SoCoordinate3;
    myCoords->point.setValues(0, 60, vertexPositions);
    result->addChild(myCoords);

    // The mesh reads its points row by row: 12 to a row, 5 rows, which
    // makes 11 by 4 faces.
    SoQuadMesh *myQuadMesh = new SoQuadMesh;
    myQuadMesh->verticesPerRow = 12;
    myQuadMesh->verticesPerColumn = 5;
    result->addChild(myQuadMesh);

    result->unrefNoDelete();
    return result;
}

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // The builder's separator is the whole scene.
    SoSeparator *root = makeArch();
    root->ref();

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Quad Mesh: Arch");
    myViewer->show();
    // The viewer's camera is placed to take in the whole arch.
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
