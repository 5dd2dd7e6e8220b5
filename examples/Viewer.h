// Viewer.h - the names under which the example programs use the window toolkit.
//
// The programs are written against the classic Inventor names: a top-level
// window handle called Widget, a render area and an examiner viewer.  Here
// those names stand for the SoQt classes, so the lesson code reads the same
// whichever window binding sits underneath.
//
// Under Qt 5 a program's "if (myWindow == NULL) exit(1)" after SoQt::init is
// never reached: without a display, platform/startup-failure.cpp ends
// the program with status 1 inside SoQt::init. The check stays for bindings
// that do return NULL.
#ifndef EXAMPLES_VIEWER_H
#define EXAMPLES_VIEWER_H

#include <Inventor/Qt/SoQt.h>
#include <Inventor/Qt/SoQtRenderArea.h>
#include <Inventor/Qt/viewers/SoQtExaminerViewer.h>

class QWidget;

typedef QWidget *Widget;                        // the top-level window SoQt::init returns
typedef SoQtRenderArea SoXtRenderArea;          // a bare OpenGL area that shows a scene
typedef SoQtExaminerViewer SoXtExaminerViewer;  // a render area with camera, headlight and mouse navigation

#endif // EXAMPLES_VIEWER_H
