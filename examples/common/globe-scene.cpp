// globe-scene.cpp - the textured globe that the two globe-labelling programs share.

#include "globe-scene.h"

#include <Inventor/nodes/SoComplexity.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoTexture2.h>

SoSeparator *makeGlobe()
{
    // The separator keeps the texture and the complexity to the sphere:
    // the labels that follow it in the scene are drawn without either.
    SoSeparator *sphereSep = new SoSeparator;
    SoTexture2 *myTexture2 = new SoTexture2;
    SoComplexity *sphereComplexity = new SoComplexity;
    sphereComplexity->value = 0.55;  // above the default 0.5: more facets
    sphereSep->addChild(myTexture2);
    sphereSep->addChild(sphereComplexity);
    sphereSep->addChild(new SoSphere);

    // The toolkit reads the image as soon as the file name is set. A sphere
    // takes the image whole: its left edge at the back, wrapping round
    // anticlockwise seen from above, so the middle column faces +z. If the
    // file cannot be read, the texture stays empty and does nothing.
    myTexture2->filename.setValue("../../Data/models/globe.rgb");
    return sphereSep;
}
