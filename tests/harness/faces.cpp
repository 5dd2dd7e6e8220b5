// faces.cpp - polygon shapes as the toolkit cuts them into triangles, and as
// a viewer's picture shows them, face by face.

#include "internal.h"

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoPath.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/details/SoFaceDetail.h>
#include <Inventor/elements/SoLazyElement.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoShape.h>

#include <algorithm>

namespace examples {

// Ties what a viewer shows on screen to the faces of its scene, by casting pick rays through a
// dump of that scene at the pixels of a screenshot. steadyView supplies a picture and a dump that
// belong together, samplesInsideFaces picks pixels well within a face, and facesSeen sums up
// colour and direction for each face. viewsAllRound repeats steadyView after mouse drags to bring
// other sides into view. trianglesOf works without a picture and collects the triangles the
// toolkit generates. A pixel counts as lit when its strongest channel reaches 60, so (60, 0, 0) is
// lit and (59, 59, 59) is not.
bool isLit(Rgb c) { return std::max({c.r, c.g, c.b}) >= 60; }

// The returned shape is a plain pointer into the dumped scene, so the dump has to outlive the hit.
// Empty when the ray meets nothing.
std::optional<FaceHit> hitAt(SoNode *dump, const Picture &picture, int x, int y)
{
    SoRayPickAction pick(SbViewportRegion(picture.width(), picture.height()));
    // Pictures count rows from the top, the toolkit from the bottom: in a picture 400 high, row 0
    // becomes 399.
    pick.setPoint(SbVec2s(x, picture.height() - 1 - y));
    pick.setRadius(0.5f);
    pick.apply(dump);
    const SoPickedPoint *picked = pick.getPickedPoint();
    if (!picked) return std::nullopt;
    // Face and part stay -1 when the shape gives no face detail, as a Cube does not.
    FaceHit hit{picked->getPath()->getTail(), -1, -1, picked->getPoint(), picked->getNormal()};
    if (const SoDetail *d = picked->getDetail(); d && d->isOfType(SoFaceDetail::getClassTypeId())) {
        hit.face = static_cast<const SoFaceDetail *>(d)->getFaceIndex();
        hit.part = static_cast<const SoFaceDetail *>(d)->getPartIndex();
    }
    return hit;
}

// A sample is kept when the pixels d to the left, right, above and below hit the same part of the
// same face, which keeps blended edge pixels out. The loops stay d away from the border so those
// neighbours exist: with width 100 and d 3, x stays within 3 to 96 and its neighbours within 0 to
// 99.
std::vector<FaceSample> samplesInsideFaces(SoNode *dump, const Picture &picture, int step, int d)
{
    std::vector<FaceSample> samples;
    for (int y = d; y < picture.height() - d; y += step)
        for (int x = d; x < picture.width() - d; x += step) {
            std::optional<FaceHit> hit = hitAt(dump, picture, x, y);
            if (!hit) continue;
            bool inside = true;
            for (auto [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
                std::optional<FaceHit> n = hitAt(dump, picture, x + dx, y + dy);
                inside = inside && n && n->shape == hit->shape && n->face == hit->face && n->part == hit->part;
            }
            if (inside) samples.push_back({x, y, *hit});
        }
    return samples;
}

// Asking for SoShape covers the shapes derived from it too. The callback is a plain function
// pointer and cannot capture, so the vector travels through the data argument. Points and normals
// are in each shape's own coordinates, before any transform.
std::vector<ShapeTriangle> trianglesOf(SoNode *root)
{
    std::vector<ShapeTriangle> triangles;
    SoCallbackAction action;
    action.addTriangleCallback(
        SoShape::getClassTypeId(),
        [](void *data, SoCallbackAction *a, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
           const SoPrimitiveVertex *v3) {
            ShapeTriangle t;
            const SoPrimitiveVertex *v[3] = {v1, v2, v3};
            for (int i = 0; i < 3; ++i) {
                // A binding that asks for more colours than the material
                // has gets (-1, -1, -1): no colour.
                SbColor ambient, diffuse(-1, -1, -1), specular, emission;
                float shininess, transparency;
                if (v[i]->getMaterialIndex() < SoLazyElement::getInstance(a->getState())->getNumDiffuse())
                    a->getMaterial(ambient, diffuse, specular, emission, shininess, transparency,
                                   v[i]->getMaterialIndex());
                t[i] = {v[i]->getPoint(), v[i]->getNormal(), diffuse};
            }
            static_cast<std::vector<ShapeTriangle> *>(data)->push_back(t);
        },
        &triangles);
    action.apply(root);
    return triangles;
}

SteadyView steadyView(Program &program, const std::string &title)
{
    Window window = program.window(title);
    Picture picture = window.waitForPicture([](const Picture &p) { return p.fraction(notBlack) > 0.05; });
    SceneDump dump;
    // The dump is taken between two pictures. When they agree, the view stood still around it and
    // the dump matches the picture; otherwise the newer picture becomes the one to compare with
    // next.
    bool steady = waitUntil([&] {
        dump = program.dump();
        Picture after = window.glShot();
        bool same = after.differences(picture, 4) == 0;
        picture = after;
        return same;
    }, Seconds(20));
    // A failure is recorded but the last picture and dump are still returned.
    EXPECT_TRUE(steady) << "the picture does not settle";
    return {window, picture, dump};
}

std::pair<int, int> pixelOf(const SteadyView &view, const SbVec3f &point)
{
    std::optional<std::pair<int, int>> at =
        screenPoint(view.dump.whole(), point, {0, 0, view.picture.width(), view.picture.height()});
    EXPECT_TRUE(at) << "(" << point[0] << ", " << point[1] << ", " << point[2] << ") is out of sight";
    // A point out of sight has already failed the test; (0, 0) merely lets the caller carry on.
    return at.value_or(std::pair{0, 0});
}

// Keys are face indices, with -1 for hits without a face detail. Empty when the scene has no
// coordinates.
std::map<int, FaceSeen> facesSeen(const SteadyView &view, const std::vector<SbColor> &colours)
{
    SoCoordinate3 *coords = view.dump.find<SoCoordinate3>();
    std::map<int, FaceSeen> seen;
    if (!coords) return seen;
    for (const FaceSample &s : samplesInsideFaces(view.dump.whole(), view.picture)) {
        Rgb c = view.picture.at(s.x, s.y);
        if (!isLit(c)) continue;
        FaceSeen &face = seen[s.hit.face];
        ++face.pixels;
        // Adds one for each colour the pixel is a shade of, so a colour listed twice is counted at
        // both places.
        for (size_t i = 0; i < colours.size(); ++i) face.ofColour[i] += shadeOf(colours[i])(c);
        // Finds the coordinate whose direction from the origin agrees with the normal. A dot
        // product above 0.998 means within about 3.6 degrees. This suits a solid centred on the
        // origin; -1 records that no point matched.
        int faced = -1;
        for (int k = 0; k < coords->point.getNum(); ++k) {
            SbVec3f towards = coords->point[k];
            towards.normalize();
            if (s.hit.normal.dot(towards) > 0.998f) faced = k;
        }
        face.facing.insert(faced);
    }
    return seen;
}

// Gives five views: the first as found, one after a downward drag, and three after drags to the
// right, each starting from the view before.
std::vector<SteadyView> viewsAllRound(Program &program, const std::string &title)
{
    std::vector<SteadyView> views;
    views.push_back(steadyView(program, title));
    for (int across : {0, 1, 1, 1}) {
        const SteadyView &before = views.back();
        const Picture &p = before.picture;
        int w = p.width(), h = p.height();
        if (across)
            before.window.drag(w / 4, h / 2, w * 3 / 4, h / 2);
        else
            before.window.drag(w / 2, h / 4, w / 2, h * 3 / 4);
        // Waits until over a twentieth of the pixels have changed, 8000 in a 400 by 400 picture.
        // Otherwise steadyView could take the old, still unmoved picture for the settled one.
        before.window.waitForPicture([&](const Picture &now) { return now.differences(p) > w * h / 20; }, Seconds(5));
        // This may move the vector's storage, so before and p must not be used after it; the next
        // round fetches them again.
        views.push_back(steadyView(program, title));
    }
    for (size_t i = 0; i < views.size(); ++i)
        views[i].picture.save(testOutputDir() + "/view-" + std::to_string(i) + ".png");
    return views;
}

const char *const starTitle = "Indexed Face Set: Stellated Dodecahedron";

// Six colours, each used twice: entries 0 and 11, 1 and 6, 2 and 10, 3 and 9, 4 and 8, 5 and 7. A
// colour alone therefore narrows a face down to two.
const SbColor starColours[12] = {
    {1, 0, 0}, {0, 0, 1},       {0, 0.7f, 0.7f}, {0, 1, 0}, {0.7f, 0.7f, 0}, {0.7f, 0, 0.7f},
    {0, 0, 1}, {0.7f, 0, 0.7f}, {0.7f, 0.7f, 0}, {0, 1, 0}, {0, 0.7f, 0.7f}, {1, 0, 0},
};

} // namespace examples
