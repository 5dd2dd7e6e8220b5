/*
 * postscript-dump: "Print to PostScript"
 *
 * Shows:    printing with an offscreen renderer. Each press of P renders
 *           the scene again, offscreen, at a printer's 75 pixels per inch:
 *           as many pixels as the window has inches at that resolution.
 *           The picture goes to a PostScript file. The renderer is given
 *           the viewer's whole scene, its camera and headlight included, so
 *           the print shows what the window shows.
 * Controls: Escape (or the arrow button) switches between viewing and
 *           picking; in picking mode P prints, replacing the file's
 *           content. A window too small to leave any room for the picture
 *           has nothing to print: P then says so and the last print stays.
 *           In viewing mode, left drag turns the view, middle drag pans,
 *           left + middle drag zooms. Close the window to quit.
 * Data:     postscript-dump infile.iv outfile.ps: the scene file to show
 *           (the suite passes ../../Data/models/dogDish.iv) and the file to
 *           print to. Without exactly two arguments it prints its usage; a
 *           missing or unreadable scene file, or an output file that
 *           cannot be written at a press, ends it with status 1. A print
 *           is written beside the output file and takes its place only
 *           when whole, so a print that fails leaves the last good one.
 *           A scene followed by bytes that are no scene is read up to them:
 *           the toolkit reports a read error, and the program goes on with
 *           what it read.
 */

#include <Inventor/SbLinear.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/nodes/SoEventCallback.h>
#include <Inventor/nodes/SoSeparator.h>

#include <cstdio>
#include <cstdlib>

#include "../Viewer.h"
#include "../platform/qt-offscreen-contexts.h"
#include "../common/replacement-file.h"

// What the key callback needs to print: handed to it as user data.
struct cbdata {
    SoXtExaminerViewer *vwr;  // its window's size sets the size of the print
    char *filename;           // the PostScript file to write
    SoNode *scene;            // what to print
};
typedef struct cbdata callbackData;

// The size in pixels of a print of the viewer's window at printerDPI pixels
// per inch: as large in inches as the window is on the screen.
SbVec2s printSize(SoXtExaminerViewer *viewer, int printerDPI)
{
    // The window's size in inches: its pixels over the screen's pixels per inch.
    const SbViewportRegion &vp = viewer->getViewportRegion();
    const SbVec2s &imagePixSize = vp.getViewportSizePixels();
    float pixPerInch = SoOffscreenRenderer::getScreenPixelsPerInch();
    SbVec2f imageInches((float)imagePixSize[0] / pixPerInch, (float)imagePixSize[1] / pixPerInch);

    // The same inches at the printer's resolution.
    return SbVec2s((short)(imageInches[0] * printerDPI), (short)(imageInches[1] * printerDPI));
}

// Renders `root` offscreen at printerDPI pixels per inch, as large in inches
// as the viewer's window is on the screen, and writes it to `file` as
// PostScript. FALSE if it could not be rendered or written.
SbBool printToPostScript(SoNode *root, FILE *file, SoXtExaminerViewer *viewer, int printerDPI)
{
    SbVec2s postScriptRes = printSize(viewer, printerDPI);
    SbViewportRegion myViewport;
    myViewport.setWindowSize(postScriptRes);
    myViewport.setPixelsPerInch((float)printerDPI);

    SoOffscreenRenderer *myRenderer = new SoOffscreenRenderer(myViewport);
    if (!myRenderer->render(root)) {
        delete myRenderer;
        return FALSE;
    }
    // The page lays the image out at the viewport's pixels per inch, so the
    // print is as many inches as the window (with Coin 4.0.0, through
    // platform/postscript-print-size.cpp). The file is flushed here so
    // that a write that fails (a full disk) is reported as a failed print,
    // not as a print done.
    SbBool written = myRenderer->writeToPostScript(file) && fflush(file) == 0 && !ferror(file);
    delete myRenderer;
    return written;
}

// Called for every keyboard event that reaches the scene; prints on a
// press of P and lets every other event pass.
void processKeyEvents(void *data, SoEventCallback *cb)
{
    if (!SoKeyboardEvent::isKeyPressEvent(cb->getEvent(), SoKeyboardEvent::P)) return;

    callbackData *cbData = (callbackData *)data;

    // A window squeezed until the viewer's side panels take all its room
    // leaves the GL area, and so the print, without a pixel: an offscreen
    // renderer cannot render that. Nothing is printed and the last print
    // stays; the window can be made larger again.
    SbVec2s size = printSize(cbData->vwr, 75);
    if (size[0] <= 0 || size[1] <= 0) {
        fprintf(stderr, "The window is too small to print\n");
        cb->setHandled();
        return;
    }

    // The print goes to a new file that replaces the old one only once it
    // is whole (see common/replacement-file.h).
    ReplacementFile myFile = openReplacement(cbData->filename);
    if (myFile.file == NULL) {
        fprintf(stderr, "Cannot open output file\n");
        exit(1);
    }

    printf("Printing scene... ");
    fflush(stdout);
    if (!printToPostScript(cbData->scene, myFile.file, cbData->vwr, 75)) {
        fprintf(stderr, "Cannot print image\n");
        abandonReplacement(myFile);
        exit(1);
    }
    if (!finishReplacement(myFile)) {
        fprintf(stderr, "Cannot print image\n");
        exit(1);
    }
    printf("  ...done printing.\n");
    fflush(stdout);

    // Handled: the event goes no further.
    cb->setHandled();
}

int main(int argc, char **argv)
{
    Widget appWindow = SoQt::init(argv[0], "SoQt");
    if (appWindow == NULL) exit(1);

    if (argc != 3) {
        fprintf(stderr, "Usage: %s infile.iv outfile.ps\n", argv[0]);
        exit(1);
    }

    // Platform fix: the toolkit's own offscreen contexts do not work on a
    // current X server, so the offscreen renderer is given contexts made
    // by Qt (see platform/qt-offscreen-contexts.h).
    useQtOffscreenContexts();

    printf("To print the scene: press the 'p' key while in picking mode\n");
    fflush(stdout);  // the hint shows at once, even when the output is not a terminal

    // An event callback node sees the events that the viewer passes down
    // the scene: in picking mode, all of them.
    SoSeparator *root = new SoSeparator;
    SoEventCallback *eventCB = new SoEventCallback;
    root->ref();
    root->addChild(eventCB);

    SoInput myInput;
    if (!myInput.openFile(argv[1], FALSE)) exit(1);
    SoSeparator *geomObject = SoDB::readAll(&myInput);
    if (geomObject == NULL) exit(1);
    root->addChild(geomObject);

    // EDITOR, not the default BROWSER: the viewer puts its camera into
    // root, the application's own scene, instead of keeping it above it.
    SoXtExaminerViewer *viewer =
        new SoXtExaminerViewer(appWindow, NULL, TRUE, SoXtExaminerViewer::BUILD_ALL, SoXtExaminerViewer::EDITOR);
    viewer->setSceneGraph(root);
    viewer->setTitle("Print to PostScript");

    callbackData *record = new callbackData;
    record->vwr = viewer;
    record->filename = argv[2];
    // What the window draws: the viewer's whole scene. Its headlight lies
    // outside root, and without it a scene that brings no light of its own
    // would print almost black.
    record->scene = viewer->getSceneManager()->getSceneGraph();
    eventCB->addEventCallback(SoKeyboardEvent::getClassTypeId(), processKeyEvents, record);

    viewer->show();
    SoQt::show(appWindow);
    SoQt::mainLoop();
    return 0;
}
