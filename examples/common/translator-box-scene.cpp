// translator-box-scene.cpp - the box, its three sliders and the text they move.

#include "translator-box-scene.h"

#include <Inventor/draggers/SoTranslate1Dragger.h>
#include <Inventor/engines/SoCalculator.h>
#include <Inventor/nodekits/SoShapeKit.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoText3.h>
#include <Inventor/nodes/SoTransform.h>

void buildTranslatorBox(SoSeparator *root, const char *firstLine,
                        SoSeparator *translator, SoSeparator *translatorActive)
{
    // Each dragger in a separator of its own, after a transform that puts
    // it on its edge: the transform places the dragger but stays inside the
    // separator, so it moves nothing else.
    SoSeparator *xDragSep = new SoSeparator;
    SoSeparator *yDragSep = new SoSeparator;
    SoSeparator *zDragSep = new SoSeparator;
    root->addChild(xDragSep);
    root->addChild(yDragSep);
    root->addChild(zDragSep);

    // A one-axis dragger slides along its own x axis. Left unturned it
    // slides along world x; turned a quarter about z its x axis points up
    // world y; turned a quarter back about y it points along world z.
    // Field strings set the transforms' fields by name, as a file would.
    SoTransform *xDragXf = new SoTransform;
    SoTransform *yDragXf = new SoTransform;
    SoTransform *zDragXf = new SoTransform;
    xDragXf->set("translation  0 -4 8");
    yDragXf->set("translation -8  0 8 rotation 0 0 1  1.57");
    zDragXf->set("translation -8 -4 0 rotation 0 1 0 -1.57");
    xDragSep->addChild(xDragXf);
    yDragSep->addChild(yDragXf);
    zDragSep->addChild(zDragXf);

    SoTranslate1Dragger *xDragger = new SoTranslate1Dragger;
    SoTranslate1Dragger *yDragger = new SoTranslate1Dragger;
    SoTranslate1Dragger *zDragger = new SoTranslate1Dragger;
    xDragSep->addChild(xDragger);
    yDragSep->addChild(yDragger);
    zDragSep->addChild(zDragger);

    // A dragger is a node kit: what it draws are parts that may be
    // replaced. "translator" is drawn while it is idle, "translatorActive"
    // while it is being dragged; the dragger switches between them itself.
    // One pair of parts can serve all three draggers.
    if (translator != NULL && translatorActive != NULL) {
        xDragger->setPart("translator", translator);
        xDragger->setPart("translatorActive", translatorActive);
        yDragger->setPart("translator", translator);
        yDragger->setPart("translatorActive", translatorActive);
        zDragger->setPart("translator", translator);
        zDragger->setPart("translatorActive", translatorActive);
    }

    // The text in a shape kit, which brings the transform, material and
    // font parts it needs; set strings fill parts by name, creating them.
    SoShapeKit *textKit = new SoShapeKit;
    root->addChild(textKit);
    SoText3 *myText3 = new SoText3;
    textKit->setPart("shape", myText3);
    myText3->justification = SoText3::CENTER;
    myText3->string.set1Value(0, firstLine);
    myText3->string.set1Value(1, "To");
    myText3->string.set1Value(2, "Move Me");
    textKit->set("font { size 2}");
    textKit->set("material { diffuseColor 1 1 0}");

    // The box, drawn as lines and left out of picking, so a press on one
    // of its lines reaches the dragger behind it.
    SoShapeKit *boxKit = new SoShapeKit;
    root->addChild(boxKit);
    boxKit->setPart("shape", new SoCube);
    boxKit->set("drawStyle { style LINES }");
    boxKit->set("pickStyle { style UNPICKABLE }");
    boxKit->set("material { emissiveColor 1 0 1 }");
    boxKit->set("shape { width 16 height 8 depth 16 }");

    // Each dragger's translation is its distance along its own axis, held
    // in the x component. The calculator takes the three x components as
    // one vector: the text's position. It is in no group, and its output
    // is connected only to a part the kit could replace, so it is
    // referenced to keep it for the whole run.
    SoCalculator *myCalc = new SoCalculator;
    myCalc->ref();
    myCalc->A.connectFrom(&xDragger->translation);
    myCalc->B.connectFrom(&yDragger->translation);
    myCalc->C.connectFrom(&zDragger->translation);
    myCalc->expression = "oA = vec3f(A[0],B[0],C[0])";

    // getPart with TRUE makes the kit's transform part if it has none yet.
    SoTransform *textXf = (SoTransform *)textKit->getPart("transform", TRUE);
    textXf->translation.connectFrom(&myCalc->oA);
}
