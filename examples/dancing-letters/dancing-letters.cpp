/*
 * dancing-letters: "Frolicking Words"
 *
 * Shows:    node kits driven by engines. Each word is a shape kit, which
 *           brings its own transform, material and font parts. One
 *           elapsed-time engine feeds two calculator engines; each
 *           calculator turns the time into a place on a four-cusped star,
 *           a stretch and a colour for its word, and its outputs are
 *           connected to the kit's parts. No code of the program runs once
 *           the window is up: "HAPPY" and "NICE" dance by connections alone,
 *           "NICE" two radians ahead.
 * Controls: left drag turns the view, middle drag pans, left + middle drag
 *           zooms; close the window to quit.
 * Data:     none.
 */

#include <Inventor/engines/SoCalculator.h>
#include <Inventor/engines/SoElapsedTime.h>
#include <Inventor/nodekits/SoShapeKit.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>

#include <cstdlib>

#include "../Viewer.h"

int main(int, char **argv)
{
    Widget myWindow = SoQt::init(argv[0], "SoQt");
    if (myWindow == NULL) exit(1);

    SoSeparator *root = new SoSeparator;
    root->ref();

    // A shape kit holds a shape and the parts that style and place it.
    // set() fills the fields of its parts from text: here the text's string
    // and the font's size.
    SoShapeKit *happyKit = new SoShapeKit;
    root->addChild(happyKit);
    happyKit->setPart("shape", new SoText3);
    happyKit->set("shape { parts ALL string \"HAPPY\"}");
    happyKit->set("font { size 2}");

    SoShapeKit *niceKit = new SoShapeKit;
    root->addChild(niceKit);
    niceKit->setPart("shape", new SoText3);
    niceKit->set("shape { parts ALL string \"NICE\"}");
    niceKit->set("font { size 2}");

    // The engines are outside the scene; main's references keep them.
    SoElapsedTime *myTimer = new SoElapsedTime;
    myTimer->ref();

    // Each calculator reads the time as a and works out, with ta and tb
    // the cosine and sine of twice it: oA the place on the star, oB the
    // word's width and height (never below 0.1), oC its colour.
    SoCalculator *happyCalc = new SoCalculator;
    happyCalc->ref();
    happyCalc->a.connectFrom(&myTimer->timeOut);
    happyCalc->expression = "ta=cos(2*a); tb=sin(2*a);"
                            "      oA = vec3f(3*pow(ta,3),3*pow(tb,3),1);"
                            "               oB = vec3f(fabs(ta)+.1,fabs(.5*fabs(tb))+.1,1);"
                            "      oC = vec3f(fabs(ta),fabs(tb),.5)";

    SoCalculator *niceCalc = new SoCalculator;
    niceCalc->ref();
    niceCalc->a.connectFrom(&myTimer->timeOut);
    niceCalc->expression = "ta=cos(2*a+2); tb=sin(2*a+2);"
                           "      oA = vec3f(3*pow(ta,3),3*pow(tb,3),1);"
                           "                  oB = vec3f(fabs(ta)+.1,fabs(.5*fabs(tb))+.1,1);"
                           "         oC = vec3f(fabs(ta),fabs(tb),.5)";

    // SO_GET_PART with creation on: the kit makes the part if it has none
    // yet, and returns it typed.
    SoTransform *happyXf = SO_GET_PART(happyKit, "transform", SoTransform);
    happyXf->translation.connectFrom(&happyCalc->oA);
    happyXf->scaleFactor.connectFrom(&happyCalc->oB);
    SoTransform *niceXf = SO_GET_PART(niceKit, "transform", SoTransform);
    niceXf->translation.connectFrom(&niceCalc->oA);
    niceXf->scaleFactor.connectFrom(&niceCalc->oB);

    SoMaterial *happyMtl = SO_GET_PART(happyKit, "material", SoMaterial);
    happyMtl->diffuseColor.connectFrom(&happyCalc->oC);
    SoMaterial *niceMtl = SO_GET_PART(niceKit, "material", SoMaterial);
    niceMtl->diffuseColor.connectFrom(&niceCalc->oC);

    SoXtExaminerViewer *myViewer = new SoXtExaminerViewer(myWindow);
    myViewer->setSceneGraph(root);
    myViewer->setTitle("Frolicking Words");
    myViewer->viewAll();
    myViewer->show();

    SoQt::show(myWindow);
    SoQt::mainLoop();
    return 0;
}
