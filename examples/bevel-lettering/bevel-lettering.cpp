/*
 * bevel-lettering: "Complex 3D Text"
 *
 * Shows:    3D text with a bevelled edge. A profile, four points joined
 *           by straight lines, gives the shape of the letters' side walls
 *           from front to back: they slope out, run level, and slope back
 *           in. Bound per part, the fronts are white and the bevelled
 *           sides and backs yellow. The scene brings its own camera, which
 *           the viewer takes over and fits to the text.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none. The number of arguments sets the camera's height before
 *           the viewer refits it; the arguments themselves are not read.
 */

#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLinearProfile.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoProfileCoordinate2.h>
#include <Inventor/nodes/SoText3.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int argc, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoGroup *root = new SoGroup;
    root->ref();

    // Integer division truncates toward zero: 0 for no argument or one,
    // -1 for two or three, -2 for four or five.
    SoPerspectiveCamera *myCamera = new SoPerspectiveCamera;
    myCamera->position.setValue(0.0, (1 - argc) / 2, 10.0);
    myCamera->nearDistance.setValue(5.0);
    myCamera->farDistance.setValue(15.0);
    root->addChild(myCamera);

    // With per-part binding a 3D text takes colour 0 for its front,
    // colour 1 for its sides and colour 2 for its back.
    SbColor colors[3] = {SbColor(1.0, 1.0, 1.0), SbColor(1.0, 1.0, 0.0), SbColor(1.0, 1.0, 0.0)};
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.setValues(0, 3, colors);
    // A white highlight, broad and soft (low shininess), so the sloping
    // bevels catch the light as the text turns.
    colors[0].setValue(1.0, 1.0, 1.0);
    myMaterial->specularColor.setValue(colors[0]);
    myMaterial->shininess.setValue(0.1);
    root->addChild(myMaterial);

    SoFont *myFont = new SoFont;
    myFont->name.setValue("Times-Roman");
    root->addChild(myFont);

    // The profile in the text's own terms: the first coordinate runs into
    // the depth of the letters, the second is how far the side wall stands
    // out from the letter's outline. Out by 0.25 over the first 0.25 of
    // depth, level to 1.25, back to the outline at 1.5.
    SbVec2f coords[4] = {SbVec2f(0.0, 0.0), SbVec2f(0.25, 0.25), SbVec2f(1.25, 0.25), SbVec2f(1.5, 0.0)};
    SoProfileCoordinate2 *myProfileCoords = new SoProfileCoordinate2;
    myProfileCoords->point.setValues(0, 4, coords);
    root->addChild(myProfileCoords);

    // The profile joins the points in this order with straight lines; the
    // 3D text that follows sweeps it along every letter's outline.
    int32_t index[4] = {0, 1, 2, 3};
    SoLinearProfile *myLinearProfile = new SoLinearProfile;
    myLinearProfile->index.setValues(0, 4, index);
    root->addChild(myLinearProfile);

    SoMaterialBinding *myMaterialBinding = new SoMaterialBinding;
    myMaterialBinding->value = SoMaterialBinding::PER_PART;
    root->addChild(myMaterialBinding);

    // Centred: the string's middle, not its start, lies on the origin.
    SoText3 *myText3 = new SoText3;
    myText3->string.setValue("Beveled Text");
    myText3->justification = SoText3::CENTER;
    myText3->parts = SoText3::ALL;
    root->addChild(myText3);

    // The viewer finds the scene's camera and uses it instead of making
    // one of its own.
    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Complex 3D Text");
    myViewer->show();

    // Keeps the camera's direction and moves it along it until the whole
    // text is in view, whatever height the arguments gave it.
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
