/*
 * globe-labels: "2D Text"
 *
 * Shows:    screen-aligned text. Two continents of a textured globe are
 *           named with 2D text: each label is drawn at the screen point
 *           where its translation lands, always facing the viewer, upright
 *           and 24 points high, however the globe is turned or zoomed.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     ../../Data/models/globe.rgb (a map of the Earth). When it is
 *           missing or unreadable the toolkit says so on standard error
 *           and the globe is drawn plain, without it. An image of 0 x 0
 *           pixels is dropped in the same way, but without a word.
 */

#include <Inventor/nodes/SoFont.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText2.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cstdlib>

#include "../Viewer.h"
#include "../common/globe-scene.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    // A plain group, not a separator: nothing after the scene needs
    // protecting from its state.
    SoGroup *root = new SoGroup;
    root->ref();

    // For 2D text the font size is in points on the screen, not in scene
    // units: the labels keep their size as the camera comes closer.
    SoFont *myFont = new SoFont;
    myFont->name.setValue("Times-Roman");
    myFont->size.setValue(24.0);
    root->addChild(myFont);

    root->addChild(makeGlobe());

    // Each label in a separator of its own, so its translation moves only
    // it. A 2D text string starts at the translated point, on its baseline,
    // and runs to the right on the screen. This point lies in front of the
    // globe, off the equator over Africa.
    SoSeparator *africaSep = new SoSeparator;
    SoTranslation *africaTranslate = new SoTranslation;
    SoText2 *africaText = new SoText2;
    africaTranslate->translation.setValue(0.25, 0.0, 1.25);
    africaText->string.setValue("AFRICA");
    root->addChild(africaSep);
    africaSep->addChild(africaTranslate);
    africaSep->addChild(africaText);

    // This one lies on the right of the globe, high up over central Asia.
    SoSeparator *asiaSep = new SoSeparator;
    SoTranslation *asiaTranslate = new SoTranslation;
    SoText2 *asiaText = new SoText2;
    asiaTranslate->translation.setValue(0.8, 0.8, 0.0);
    asiaText->string.setValue("ASIA");
    root->addChild(asiaSep);
    asiaSep->addChild(asiaTranslate);
    asiaSep->addChild(asiaText);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("2D Text");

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
