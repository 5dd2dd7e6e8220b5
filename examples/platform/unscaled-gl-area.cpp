// unscaled-gl-area.cpp - keep a scaled screen from shrinking or hiding the scene.
//
// On a high-resolution screen desktops ask Qt programs to scale themselves:
// QT_SCALE_FACTOR for every screen, QT_SCREEN_SCALE_FACTORS for each screen
// (KDE sets it), QT_AUTO_SCREEN_SCALE_FACTOR or QT_ENABLE_HIGHDPI_SCALING
// from the screen's pixel density, and the old QT_DEVICE_PIXEL_RATIO. Qt then lays widgets out in its own
// units, each `factor` device pixels wide. The toolkit reckons with Qt's
// device pixel ratio as a whole number, and gets both sizes wrong:
//
//   factor 1.5 (taken as 1): the viewport is the area's size in Qt's units,
//     so the scene fills only the lower left 400 x 400 pixels of a 600 x 600
//     area;
//   factor 2: the OpenGL area is made twice as large in Qt's units as its
//     window has room for, and the scene, drawn into its lower left, lies
//     outside the window: nothing is seen.
//
// Presses, picks and drags miss by the same factors. The viewer's buttons
// and the window itself scale as they should; only the OpenGL area is wrong.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and start first-shape with QT_SCALE_FACTOR=1.5 (a small cone in the lower
// left of its window) or 2 (a black window).
//
// This file is linked into every windowed program. Before main runs it takes
// Qt's scaling out: the variables above leave the environment, before Qt
// reads them when the application starts, and without them Qt 5 scales
// nothing on X11. Every window is then laid out in device pixels, as on an
// unscaled screen:
// the scene fills its area and the mouse lands where the pointer is, at any
// factor, whole or not. The price is that on a scaled screen the programs'
// windows, buttons and text keep their unscaled size in pixels.

#include <cstdlib>
#include <initializer_list>

namespace {

const bool unscaled = [] {
    for (const char *variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                 "QT_ENABLE_HIGHDPI_SCALING", "QT_DEVICE_PIXEL_RATIO"})
        unsetenv(variable);
    return true;
}();

} // namespace
