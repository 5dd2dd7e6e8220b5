// qt-offscreen-contexts.h - offscreen OpenGL contexts for SoOffscreenRenderer, made by Qt.
//
// Coin 4.0.0 makes the contexts of its offscreen renderer with GLX itself,
// and on a current X server that fails: it first asks for an indirect GLX
// context, which the server refuses, and where indirect contexts are
// allowed it computes a largest tile of 1 x 0 pixels from the server's
// pbuffer limits. SoOffscreenRenderer::render then returns FALSE on every
// ordinary desktop.
//
// The toolkit lets a program hand it the offscreen contexts instead
// (cc_glglue_context_set_offscreen_cb_functions). useQtOffscreenContexts()
// does that with the contexts Qt makes for the program's own windows: each
// offscreen context is a QOpenGLContext on a QOffscreenSurface that draws
// into a framebuffer object of the size the renderer asks for.
//
// Call it once, after SoQt::init (Qt's application must exist) and before
// the first offscreen render. If no context can be made at all, render()
// still returns FALSE, as it would without this.
//
// To see it without this fix: leave out the call in postscript-dump and
// press P in its window: "Cannot print image"; offscreen-decal prints
// "Could not generate texture map" and shows an untextured cube.
// tests/lessons/offscreen-rendering.cpp fails without it
// (EXAMPLES_PLATFORM_FIXES_OFF=qt-offscreen-contexts leaves it out without
// a rebuild).
//
// Versions: needed with Coin 4.0.0 (Debian 12) and Coin 4.0.3 (Debian 13):
// on both every print fails without it. It leans on how the toolkit reads
// its own offscreen context record, so it is handed to those versions only
// (the running library's, not the headers'), and there only once a context
// made through the toolkit's own interface came from here; on any other
// version it is left out, with one line on standard error, and the
// toolkit makes its contexts itself.
#ifndef EXAMPLES_QT_OFFSCREEN_CONTEXTS_H
#define EXAMPLES_QT_OFFSCREEN_CONTEXTS_H

void useQtOffscreenContexts();

#endif // EXAMPLES_QT_OFFSCREEN_CONTEXTS_H
