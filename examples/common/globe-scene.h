// globe-scene.h - the textured globe that the two globe-labelling programs share.
#ifndef EXAMPLES_COMMON_GLOBE_SCENE_H
#define EXAMPLES_COMMON_GLOBE_SCENE_H

class SoSeparator;

// A sphere of radius 1 wearing the map ../../Data/models/globe.rgb (longitude
// 0 at the front, +z; north up), tessellated finer than the default so the
// coastlines stay round. Returned in a separator, not yet referenced: the
// caller's addChild takes ownership. A missing or unreadable image is not
// an error: the sphere is drawn without it.
SoSeparator *makeGlobe();

#endif // EXAMPLES_COMMON_GLOBE_SCENE_H
