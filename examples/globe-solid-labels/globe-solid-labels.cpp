/*
 * globe-solid-labels: "3D Text"
 *
 * Shows:    solid 3D text. Two continents of a textured globe are named
 *           with letters that have a front, sides and a back, turned and
 *           placed on the globe so that they turn with it. One material
 *           with two colours, bound per part, makes the fronts white and
 *           the sides dark.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/globe.rgb (a map of the Earth). When it is
 *           missing or unreadable the toolkit says so on standard error
 *           and the globe is drawn plain, without it. An image of 0 x 0
 *           pixels is dropped in the same way, but without a word.
 */

#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/globe-scene.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoGroup *root = new SoGroup;
    root->ref();

    // For 3D text the font size is in scene units: letters 0.2 high on a
    // globe of radius 1.
    SoFont *myFont = new SoFont;
    myFont->name.setValue("Times-Roman");
    myFont->size.setValue(0.2);
    root->addChild(myFont);

    // Bound per part, colour 0 goes to the letters' fronts and colour 1 to
    // their sides. The globe, a shape of one part, takes colour 0: white,
    // which leaves the texture's own colours as they are.
    SoMaterial *myMaterial = new SoMaterial;
    myMaterial->diffuseColor.set1Value(0, SbColor(1.0, 1.0, 1.0));
    myMaterial->diffuseColor.set1Value(1, SbColor(0.1, 0.1, 0.1));
    root->addChild(myMaterial);
    SoMaterialBinding *myBinding = new SoMaterialBinding;
    myBinding->value = SoMaterialBinding::PER_PART;
    root->addChild(myBinding);

    root->addChild(makeGlobe());

    // A transform applies its rotation before its translation: each word
    // is first turned about the vertical axis, about its own starting
    // point, to face outwards from the globe, and then moved onto it.
    SoSeparator *africaSep = new SoSeparator;
    SoTransform *africaTransform = new SoTransform;
    SoText3 *africaText = new SoText3;
    africaTransform->rotation.setValue(SbVec3f(0.0, 1.0, 0.0), 0.4);
    africaTransform->translation.setValue(0.25, 0.0, 1.25);
    africaText->parts = SoText3::ALL;  // front, sides and back, not the front only
    africaText->string.setValue("AFRICA");
    root->addChild(africaSep);
    africaSep->addChild(africaTransform);
    africaSep->addChild(africaText);

    SoSeparator *asiaSep = new SoSeparator;
    SoTransform *asiaTransform = new SoTransform;
    SoText3 *asiaText = new SoText3;
    asiaTransform->rotation.setValue(SbVec3f(0.0, 1.0, 0.0), 1.5);
    asiaTransform->translation.setValue(0.8, 0.6, 0.5);
    asiaText->parts = SoText3::ALL;
    asiaText->string.setValue("ASIA");
    root->addChild(asiaSep);
    asiaSep->addChild(asiaTransform);
    asiaSep->addChild(asiaText);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("3D Text");

    // A still picture is drawn as the scene says (textured, filled), not in
    // one of the viewer's simplified styles.
    myViewer->setDrawStyle(SoXtExaminerViewer::STILL, SoXtExaminerViewer::VIEW_AS_IS);
    myViewer->show();

    // Fits the viewer's camera to the globe and both labels once the
    // window has its size.
    myViewer->viewAll();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
