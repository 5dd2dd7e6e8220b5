// translator-box-scene.h - a wireframe box with three sliders on its edges
// and a 3D text inside it that the sliders move, one along each axis.
//
// Shared by the two programs that show it, one with the sliders' own look
// and one with parts of its own for them.
#ifndef EXAMPLES_COMMON_TRANSLATOR_BOX_SCENE_H
#define EXAMPLES_COMMON_TRANSLATOR_BOX_SCENE_H

class SoSeparator;

// Appends the scene to root: three translate draggers, one each on the
// bottom front, front left and bottom left edges of a 16 x 8 x 16 box,
// moving along world x, y and z; a yellow three-line text (firstLine, "To",
// "Move Me") whose translation a calculator engine composes from the three
// draggers' positions; and the box itself, magenta lines that cannot be
// picked. When translator and translatorActive are given, every dragger
// draws them in place of its own "translator" and "translatorActive"
// parts (the idle and the dragged look); NULL keeps the dragger's default.
void buildTranslatorBox(SoSeparator *root, const char *firstLine,
                        SoSeparator *translator, SoSeparator *translatorActive);

#endif // EXAMPLES_COMMON_TRANSLATOR_BOX_SCENE_H
