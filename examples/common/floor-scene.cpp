// floor-scene.cpp - the plank floor under the curve and surface programs, and
// the shadow of their shapes on it.

#include "floor-scene.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoLightModel.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoRotation.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTranslation.h>

#include <cstring>

// The floor as Inventor text. One board is built once and named with DEF;
// USE puts that same node back in the scene, so three boards make a strip,
// eight strips a panel and three panels the floor: 72 boards on the screen,
// one board node in memory. The spot light inside the outer separator
// lights the floor and nothing else.
const char floorData[] = R"floor(#Inventor V2.0 ascii
Separator {
   SpotLight {
      cutOffAngle 0.9
      dropOffRate 0.2
      location 6 12 2
      direction 0 -1 0
   }
   ShapeHints {
      faceType UNKNOWN_FACE_TYPE
   }
   Texture2Transform {
      #rotation 1.57
      scaleFactor 8 8
   }
   Texture2 {
      filename ../../Data/models/oak.rgb
   }
   NormalBinding {
        value  PER_PART
   }
   Material { diffuseColor 1 1 1 specularColor 1 1 1 shininess 0.4 }
   DEF FloorPanel Separator {
      DEF FloorStrip Separator {
         DEF FloorBoard Separator {
            Normal { vector 0 1 0 }
            TextureCoordinate2 {
               point [ 0 0, 0.5 0, 0.5 2, 0.5 4, 0.5 6,
                       0.5 8, 0 8, 0 6, 0 4, 0 2 ] }
            Coordinate3 {
               point [ 0 0 0, .5 0 0, .5 0 -2, .5 0 -4, .5 0 -6,
                       .5 0 -8, 0 0 -8, 0 0 -6, 0 0 -4, 0 0 -2, ]
            }
            FaceSet { numVertices 10 }
            BaseColor { rgb 0.3 0.1 0.0 }
            Translation { translation 0.125 0 -0.333 }
            Cylinder { parts TOP radius 0.04167 height 0.002 }
            Translation { translation 0.25 0 0 }
            Cylinder { parts TOP radius 0.04167 height 0.002 }
            Translation { translation 0 0 -7.333 }
            Cylinder { parts TOP radius 0.04167 height 0.002 }
            Translation { translation -0.25 0 0 }
            Cylinder { parts TOP radius 0.04167 height 0.002 }
         }
         Translation { translation 0 0 8.03 }
         USE FloorBoard
         Translation { translation 0 0 8.04 }
         USE FloorBoard
      }
      Translation { translation 0.53 0 -0.87 }
      USE FloorStrip
      Translation { translation 0.53 0 -2.3 }
      USE FloorStrip
      Translation { translation 0.53 0 1.3 }
      USE FloorStrip
      Translation { translation 0.53 0 1.1 }
      USE FloorStrip
      Translation { translation 0.53 0 -0.87 }
      USE FloorStrip
      Translation { translation 0.53 0 1.7 }
      USE FloorStrip
      Translation { translation 0.53 0 -0.5 }
      USE FloorStrip
   }
   Translation { translation 4.24 0 0 }
   USE FloorPanel
   Translation { translation 4.24 0 0 }
   USE FloorPanel
})floor";

SoSeparator *makeFloor(SbBool quarterTurn)
{
    SoSeparator *floor = new SoSeparator;
    SoTranslation *xlate = new SoTranslation;
    SoScale *scale = new SoScale;

    // The text is read straight from memory; the length passed is the
    // string's, without its terminating NUL. SoDB::read gives the one
    // top-level node of the text, with its DEF/USE sharing in place. The
    // input only lends the text to the reader: the nodes it makes do not
    // need it afterwards.
    SoInput in;
    in.setBuffer((void *)floorData, strlen(floorData));
    SoNode *result;
    SoDB::read(&in, result);

    if (quarterTurn) {
        SoRotation *rot = new SoRotation;
        rot->rotation.setValue(SbVec3f(0, 1, 0), 1.5707964f);
        floor->addChild(rot);
    }
    // Down to y = -5, doubled along x and z, and roughly centred under the
    // origin: the transforms come before the floor, so they apply to it.
    xlate->translation.setValue(-12.0, -5.0, -5.0);
    scale->scaleFactor.setValue(2.0, 1.0, 2.0);
    floor->addChild(xlate);
    floor->addChild(scale);
    floor->addChild(result);
    return floor;
}

SoSeparator *makeShadow(SoNode *shape, float transparency)
{
    SoSeparator *shadow = new SoSeparator;
    SoLightModel *shmdl = new SoLightModel;
    SoMaterial *shmtl = new SoMaterial;
    SoBaseColor *shclr = new SoBaseColor;
    SoTranslation *shxl = new SoTranslation;
    SoScale *shscl = new SoScale;

    // Unlit, dark brown and partly see-through, so the planks show through.
    shmdl->model = SoLightModel::BASE_COLOR;
    shclr->rgb.setValue(0.21, 0.15, 0.09);
    shmtl->transparency = transparency;

    // A scale of 0 in y takes every point of the shape to height 0; the
    // translation, which comes first and so applies after the scale, lifts
    // it to 0.1 above the floor. The shape is projected straight down.
    shxl->translation.setValue(0.0, -4.9, 0.0);
    shscl->scaleFactor.setValue(1.0, 0.0, 1.0);

    shadow->addChild(shmtl);
    shadow->addChild(shmdl);
    shadow->addChild(shclr);
    shadow->addChild(shxl);
    shadow->addChild(shscl);
    // The very node that is also drawn in full: a second instance, not a
    // copy, so the shadow follows whatever happens to the shape.
    shadow->addChild(shape);
    return shadow;
}
