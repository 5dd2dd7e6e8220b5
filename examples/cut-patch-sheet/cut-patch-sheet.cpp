/*
 * cut-patch-sheet: "Trimmed Nurbs Surface"
 *
 * Shows:    trimming a NURBS surface. The bicubic Bezier patch of 4 x 4
 *           control points gets a hole: trimming curves, drawn in the
 *           surface's own parameter square (s and t from 0 to 1), say which
 *           part of it to keep. An outer loop around the whole square,
 *           counter-clockwise, keeps the patch; an inner loop, clockwise,
 *           cuts out what it encloses. The inner loop is two profiles
 *           joined into one: a polyline of three straight sides and a cubic
 *           curve that closes it. The patch carries a rug image and floats
 *           above a plank floor read from a scene text; its shadow, the
 *           same trimmed surface node flattened, shows the hole too. One
 *           rotation at the top of the scene turns patch, floor and shadow
 *           together.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit. The camera starts at
 *           (-8.5, 13, 23) aimed at (-2, -2, -4), and the view turns about
 *           that point: the program sets the camera's focal distance to it
 *           (31.6), as pointAt leaves the one the viewer chose for its own
 *           view (73.3), far beyond the floor.
 * Data:     ../../Data/models/diamondRug.rgb, the rug's image, and
 *           ../../Data/models/oak.rgb, the grain of the floor boards. A
 *           missing image leaves its shape drawn untextured (the toolkit
 *           says so on standard error).
 */

#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoNurbsProfile.h>
#include <Inventor/nodes/SoNurbsSurface.h>
#include <Inventor/nodes/SoProfileCoordinate2.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTexture2.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/floor-scene.h"

// The control points, four rows of four: rows run along u, one row after
// the other along v. The corners 0, 3, 12 and 15 lie on the surface; the
// others pull it into hills and hollows.
static const float pts[16][3] = {
    {-4.5, -2.0, 8.0},
    {-2.0, 1.0, 8.0},
    {2.0, -3.0, 6.0},
    {5.0, -1.0, 8.0},
    {-3.0, 3.0, 4.0},
    {0.0, -1.0, 4.0},
    {1.0, -1.0, 4.0},
    {3.0, 2.0, 4.0},
    {-5.0, -2.0, -2.0},
    {-2.0, -4.0, -2.0},
    {2.0, -1.0, -2.0},
    {5.0, 0.0, -2.0},
    {-4.5, 2.0, -6.0},
    {-2.0, -4.0, -5.0},
    {2.0, 3.0, -5.0},
    {4.5, -2.0, -6.0},
};

// Eight knots for four control points: order 4, a cubic. With no knot
// inside, the surface is a single Bezier patch over the square 0 to 1.
static const float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};

// The trim points, as (s, t) in the parameter square, s along u and t
// along v: the square's corners, then the hole's. The last two are not used by any trim curve.
static const float tpts[12][2] = {
    {0.0, 0.0},
    {1.0, 0.0},
    {1.0, 1.0},
    {0.0, 1.0},
    {0.2, 0.2},
    {0.2, 0.7},
    {0.9, 0.7},
    {0.9, 0.2},
    {0.7, 0.0},
    {0.4, 0.8},
    {0.0, 0.0},
    {0.0, 0.0},
};

// The knots of the three trim curves. Like a curve's, a profile's order is
// its knot count minus its point count: 7 - 5 = 2 and 6 - 4 = 2 give
// straight segments, 8 - 4 = 4 a cubic.
static const float tknots1[7] = {0, 0, 1, 2, 3, 4, 4};
static const float tknots2[6] = {0, 0, 1, 2, 3, 3};
static const float tknots3[8] = {0, 0, 0, 0, 1, 1, 1, 1};

// The trimmed surface with its complexity, control points and trim curves,
// in a separator of its own so that it can be drawn in more than one place.
SoSeparator *makeSurface()
{
    SoSeparator *surfSep = new SoSeparator();
    surfSep->ref();

    SoComplexity *complexity = new SoComplexity;
    SoCoordinate3 *controlPts = new SoCoordinate3;
    SoNurbsSurface *surface = new SoNurbsSurface;

    // How finely the toolkit cuts the surface into triangles.
    complexity->value = 0.7;
    controlPts->point.setValues(0, 16, pts);
    surface->numUControlPoints = 4;
    surface->numVControlPoints = 4;
    surface->uKnotVector.setValues(0, 8, knots);
    surface->vKnotVector.setValues(0, 8, knots);

    surfSep->addChild(complexity);
    surfSep->addChild(controlPts);

    // Profiles placed before a NURBS surface trim it. Their points come
    // from the current profile coordinates, as a curve's come from the
    // current coordinates.
    SoProfileCoordinate2 *trimPts = new SoProfileCoordinate2;
    SoNurbsProfile *nTrim1 = new SoNurbsProfile;
    SoNurbsProfile *nTrim2 = new SoNurbsProfile;
    SoNurbsProfile *nTrim3 = new SoNurbsProfile;
    trimPts->point.setValues(0, 12, tpts);

    // The outer loop: the square's edges, counter-clockwise, back to the
    // start. Its linkage is the default, START_FIRST: it begins the set of
    // trim loops afresh.
    const int32_t outerInds[5] = {0, 1, 2, 3, 0};
    nTrim1->index.setValues(0, 5, outerInds);
    nTrim1->knotVector.setValues(0, 7, tknots1);

    // The hole's three straight sides, up, across and down: START_NEW
    // begins a second loop.
    const int32_t sideInds[4] = {4, 5, 6, 7};
    nTrim2->linkage = SoProfile::START_NEW;
    nTrim2->index.setValues(0, 4, sideInds);
    nTrim2->knotVector.setValues(0, 6, tknots2);

    // The hole's fourth side, a cubic curve from where the polyline ended
    // back to where it began. ADD_TO_CURRENT joins it to the loop begun
    // above, which it closes; the loop runs clockwise, so what it encloses
    // is cut away.
    const int32_t curveInds[4] = {7, 8, 9, 4};
    nTrim3->linkage = SoProfile::ADD_TO_CURRENT;
    nTrim3->index.setValues(0, 4, curveInds);
    nTrim3->knotVector.setValues(0, 8, tknots3);

    surfSep->addChild(trimPts);
    surfSep->addChild(nTrim1);
    surfSep->addChild(nTrim2);
    surfSep->addChild(nTrim3);
    surfSep->addChild(surface);

    // Handed back with no reference left, but not deleted: the caller's
    // addChild takes the first reference.
    surfSep->unrefNoDelete();
    return surfSep;
}

int main(int, char **argv)
{
    Widget appWindow = SoQt::init(argv[0], "SoQt");
    if (appWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // First in the root, so it turns everything after it.
    SoRotation *rot = new SoRotation;
    rot->rotation.setValue(SbVec3f(0, 1, 0), 1.5707964f);
    root->addChild(rot);

    // The rug: with no texture coordinates given, a NURBS surface maps the
    // image once over its parameter square, corner to corner.
    SoSeparator *carpet = new SoSeparator;
    SoSeparator *surf = makeSurface();
    SoTexture2 *tex = new SoTexture2;
    tex->filename.setValue("../../Data/models/diamondRug.rgb");
    carpet->addChild(tex);
    carpet->addChild(surf);
    root->addChild(carpet);

    // The floor, not turned by itself (the root's rotation turns it), and
    // the patch's shadow on it: surf a second time, flattened.
    root->addChild(makeFloor(FALSE));
    root->addChild(makeShadow(surf, 0.3));

    SoXtExaminerViewer *viewer = new SoXtExaminerViewer(appWindow);
    viewer->setSceneGraph(root);
    viewer->setTitle("Trimmed Nurbs Surface");

    // setSceneGraph gave the viewer a camera of its own, aimed to see the
    // whole scene; this puts it where the patch and its shadow show best.
    SoCamera *cam = viewer->getCamera();
    SbVec3f target(-2.0, -2.0, -4.0);
    cam->position.setValue(-8.5, 13.0, 23.0);
    cam->pointAt(target);
    // pointAt turns the camera but keeps the focal distance the viewer chose
    // for its own view, far beyond the floor; the viewer turns the view
    // about the point that far ahead, so it is brought to the target.
    cam->focalDistance = (target - cam->position.getValue()).length();

    viewer->show();
    SoQt::show(appWindow);
    SoQt::mainLoop();
    return 0;
}
