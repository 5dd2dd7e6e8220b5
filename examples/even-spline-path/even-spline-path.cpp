/*
 * even-spline-path: "B-Spline Curve"
 *
 * Shows:    a NURBS curve clamped to its end points. Thirteen control points
 *           and seventeen knots make a cubic B-spline (order = knots -
 *           control points = 4). The knots are evenly spaced, and the first
 *           and last are each repeated four times, as often as the order:
 *           that makes the curve start exactly at its first control point
 *           and end exactly at its last. It is a spiral that climbs from
 *           (6, 0, 6) to the point (0, 6, 0) above the centre, drawn unlit
 *           in red, 4 pixels wide, above a plank floor read from a scene
 *           text; the same curve node, flattened, lies on the floor as its
 *           shadow.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit. The camera starts at
 *           (-6, 8, 20) aimed at (0, -2, -4), and the view turns about that
 *           point: the program sets the camera's focal distance to it (26.7),
 *           as pointAt leaves the one the viewer chose for its own view
 *           (73.9), far beyond the floor.
 * Data:     ../../Data/models/oak.rgb, the grain of the floor boards, read
 *           by the floor's texture node. Without it the floor is drawn
 *           untextured (the toolkit says so on standard error).
 */

#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCamera.h>
#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoDrawStyle.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoNurbsCurve.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/floor-scene.h"

// The control points: a square that shrinks and climbs as it turns.
static const float pts[13][3] = {
    {6.0, 0.0, 6.0},
    {-5.5, 0.5, 5.5},
    {-5.0, 1.0, -5.0},
    {4.5, 1.5, -4.5},
    {4.0, 2.0, 4.0},
    {-3.5, 2.5, 3.5},
    {-3.0, 3.0, -3.0},
    {2.5, 3.5, -2.5},
    {2.0, 4.0, 2.0},
    {-1.5, 4.5, 1.5},
    {-1.0, 5.0, -1.0},
    {0.5, 5.5, -0.5},
    {0.0, 6.0, 0.0},
};

// Uniform knots, each end knot repeated as often as the order (4): the
// curve is clamped to its first and last control points.
static const float knots[17] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10};

// The curve with its draw style, complexity and control points, in a
// separator of its own so that it can be drawn in more than one place.
SoSeparator *makeCurve()
{
    SoSeparator *curveSep = new SoSeparator();
    curveSep->ref();

    // A NURBS curve is drawn as lines: the draw style sets their width.
    SoDrawStyle *drawStyle = new SoDrawStyle;
    drawStyle->lineWidth = 4;
    curveSep->addChild(drawStyle);

    SoComplexity *complexity = new SoComplexity;
    SoCoordinate3 *controlPts = new SoCoordinate3;
    SoNurbsCurve *curve = new SoNurbsCurve;

    // The complexity sets how finely the toolkit cuts the curve into
    // straight segments: high enough here for a smooth line.
    complexity->value = 0.8;
    controlPts->point.setValues(0, 13, pts);
    // The curve takes its control points from the current coordinates; its
    // order is not given anywhere but follows from the two counts.
    curve->numControlPoints = 13;
    curve->knotVector.setValues(0, 17, knots);

    curveSep->addChild(complexity);
    curveSep->addChild(controlPts);
    curveSep->addChild(curve);

    // Handed back with no reference left, but not deleted: the caller's
    // addChild takes the first reference.
    curveSep->unrefNoDelete();
    return curveSep;
}

int main(int, char **argv)
{
    Widget appWindow = SoQt::init(argv[0], "SoQt");
    if (appWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // The visible curve: lines are drawn in the base colour, without
    // lighting, so the curve is the same red from every side.
    SoSeparator *spiral = new SoSeparator;
    SoSeparator *curveSep = makeCurve();
    SoLightModel *lmodel = new SoLightModel;
    SoBaseColor *clr = new SoBaseColor;
    lmodel->model = SoLightModel::BASE_COLOR;
    clr->rgb.setValue(1, 0, 0.1);
    spiral->addChild(lmodel);
    spiral->addChild(clr);
    spiral->addChild(curveSep);
    root->addChild(spiral);

    // The floor, turned a quarter turn inside its own group, and the
    // curve's shadow on it: curveSep a second time, flattened.
    root->addChild(makeFloor(TRUE));
    root->addChild(makeShadow(curveSep, 0.5));

    SoXtExaminerViewer *viewer = new SoXtExaminerViewer(appWindow);
    viewer->setSceneGraph(root);
    viewer->setTitle("B-Spline Curve");

    // setSceneGraph gave the viewer a camera of its own, aimed to see the
    // whole scene; this puts it where the curve and its shadow show best.
    SoCamera *cam = viewer->getCamera();
    SbVec3f target(0.0, -2.0, -4.0);
    cam->position.setValue(-6.0, 8.0, 20.0);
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
