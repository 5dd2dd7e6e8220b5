// selection-highlight.cpp - draw the highlight of every selected shape.
//
// Coin 4.0.0's highlight render actions (SoBoxHighlightRenderAction and
// SoLineHighlightRenderAction) draw the scene and then, for every selection
// node in it, each selected path again with its highlight. When the
// selection node is itself the root of the graph the action is applied to,
// as it is when a render area is given the selection as its scene graph,
// the first path of the selection list gets no highlight: the action builds
// the path to that shape with the selection node twice over (selection,
// selection, separator, shape), a path that leads nowhere, so the shape
// selected first is never boxed; the paths after it are built right. With
// one shape selected nothing is boxed; with three, the second and the third.
// (In the same case, when the selection's first child is not its camera, the
// boxes that are drawn come out as solid grey cubes, not red lines.) With
// the selection one level down, under a group, every selected shape has its
// box.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and run key-scaling: a click on a shape selects it (the arrow keys scale
// it) but draws no box; a Shift-click on a second one boxes only that one.
//
// This file is linked into every windowed program. It stands in for the two
// actions' apply(SoNode *) and hands the toolkit's own apply a group that
// holds the selection node, when that is what the action is applied to: a
// group with one child draws exactly what its child draws, and below it the
// selection is no longer the root, so every selected shape is drawn with its
// highlight, as the toolkit draws it. Any other graph goes to the toolkit's
// apply unchanged. It mends the toolkit's functions in place, rather than
// putting an action of its own into the render area, so the action stays the
// one the program made, with the colour, line pattern and width it chose and
// the callbacks others added to it.

#include <Inventor/actions/SoBoxHighlightRenderAction.h>
#include <Inventor/actions/SoLineHighlightRenderAction.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoSelection.h>

#include <dlfcn.h>

namespace {

// The toolkit's own apply(SoNode *) of an action, found by its linker name
// in the libraries after this program.
template <class Action> using Apply = void (*)(Action *, SoNode *);
template <class Action> Apply<Action> toolkitApply(const char *symbol)
{
    return reinterpret_cast<Apply<Action>>(dlsym(RTLD_NEXT, symbol));
}

template <class Action> void applyBelowAGroup(Apply<Action> apply, Action *action, SoNode *node)
{
    if (!node || !node->isOfType(SoSelection::getClassTypeId())) {
        apply(action, node);
        return;
    }
    SoGroup *holder = new SoGroup;
    holder->ref();
    holder->addChild(node);
    apply(action, holder);
    holder->unref();  // takes the group back out of the selection's parents
}

} // namespace

void SoBoxHighlightRenderAction::apply(SoNode *node)
{
    static const Apply<SoBoxHighlightRenderAction> toolkit =
        toolkitApply<SoBoxHighlightRenderAction>("_ZN26SoBoxHighlightRenderAction5applyEP6SoNode");
    if (toolkit)
        applyBelowAGroup(toolkit, this, node);
    else
        SoGLRenderAction::apply(node);  // no toolkit apply to mend: the scene without highlights
}

void SoLineHighlightRenderAction::apply(SoNode *node)
{
    static const Apply<SoLineHighlightRenderAction> toolkit =
        toolkitApply<SoLineHighlightRenderAction>("_ZN27SoLineHighlightRenderAction5applyEP6SoNode");
    if (toolkit)
        applyBelowAGroup(toolkit, this, node);
    else
        SoGLRenderAction::apply(node);
}
