// scene-reading-limits.cpp - end with a message, not a crash, when a scene
// file includes itself or is nested deeper than the stack allows.
//
// Coin reads a scene recursively, several calls per level of nesting, on the
// reading thread's stack, and a File node sends it into the file the node
// names without asking whether that file is being read already. A file that
// holds File { name "dogDish.iv" } inside dogDish.iv, or two files that
// include each other, are opened again and again, some 4 500 times, until
// the stack is gone: the program ends with SIGSEGV after 0.4-2.2 s and
// 230-580 MB, says nothing, and loses what it had buffered on standard
// output. A scene nested 100 000 separators deep ends the same way: with
// the usual 8 MB stack, reading runs out at about 11 600 levels.
//
// To see it without this file: move it out of examples/platform, rebuild,
// and, with SUITE holding this tree's top folder, run inspect-model on a
// model that includes itself:
//   mkdir -p /tmp/self/Data/models /tmp/self/examples/inspect-model
//   cd /tmp/self/Data/models && printf '#Inventor V2.1 ascii\n' > dogDish.iv
//   echo 'Separator { Cube {} File { name "dogDish.iv" } }' >> dogDish.iv
//   cd ../../examples/inspect-model && $SUITE/build/examples/inspect-model/inspect-model; echo $?
// prints 139 (SIGSEGV); with this file, "Cannot read file
// ../../Data/models/dogDish.iv: it includes itself" and 1. The table of
// data faults, in tests/first-views.cpp and every other test of a program
// that reads a scene (IncludesItself, IncludesEachOther, NestedTooDeep),
// fails without it
// (EXAMPLES_PLATFORM_FIXES_OFF=scene-reading-limits leaves it out without a
// rebuild).
//
// Versions: needed with Coin 4.0.0 (Debian 12) and Coin 4.0.3 (Debian 13):
// status 139 on both without it. It leans on how the toolkit's reader makes
// nodes by type, so it is in force only on those versions, once a File node
// made by type is the checked one; on any other it is left out, with one
// line on standard error.
//
// This file is linked into every program, windowed or console. Before main
// it starts the toolkit's database (SoDB::init; the program's own SoDB::init
// or SoQt::init then finds it started) and has the reader make, wherever a
// file holds a File node or a group (a separator, a switch, a VRML group,
// ...), the toolkit's own node with one check added ahead of its reading:
//
// - a File node met in a file that the File nodes around it are reading
//   already closes a cycle: "Cannot read file F: it includes itself" (or
//   "... through G, H" for the files on the way, or "... : G includes
//   itself" when the cycle does not pass through F);
// - a group met with less than 256 KB of stack left: "Cannot read file F:
//   its scene is nested too deep". Those 256 KB leave room for the last
//   nodes' own reading (a texture's image, a font) and for what comes after:
//   drawing, picking and the bounding box take no more stack per level than
//   reading does. About 11 300 levels read with an 8 MB stack.
//
// F is the file the program opened. The message goes to standard error,
// buffered output is flushed, and the program ends with status 1. The nodes
// are otherwise the toolkit's: of the same type, with the same fields, and
// written under the same names. A scene nested through other nodes (node
// kits' parts, nodes of unknown types) is read as the toolkit reads it.

#include "fixes.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoType.h>
#include <Inventor/VRMLnodes/SoVRMLAnchor.h>
#include <Inventor/VRMLnodes/SoVRMLBillboard.h>
#include <Inventor/VRMLnodes/SoVRMLCollision.h>
#include <Inventor/VRMLnodes/SoVRMLGroup.h>
#include <Inventor/VRMLnodes/SoVRMLLOD.h>
#include <Inventor/VRMLnodes/SoVRMLSwitch.h>
#include <Inventor/VRMLnodes/SoVRMLTransform.h>
#include <Inventor/nodes/SoAnnotation.h>
#include <Inventor/nodes/SoArray.h>
#include <Inventor/nodes/SoBlinker.h>
#include <Inventor/nodes/SoExtSelection.h>
#include <Inventor/nodes/SoFile.h>
#include <Inventor/nodes/SoGeoSeparator.h>
#include <Inventor/nodes/SoGroup.h>
#include <Inventor/nodes/SoLOD.h>
#include <Inventor/nodes/SoLevelOfDetail.h>
#include <Inventor/nodes/SoLocateHighlight.h>
#include <Inventor/nodes/SoMultipleCopy.h>
#include <Inventor/nodes/SoPathSwitch.h>
#include <Inventor/nodes/SoSelection.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <Inventor/nodes/SoTransformSeparator.h>
#include <Inventor/nodes/SoWWWAnchor.h>

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t stackReserve = 256 * 1024;

// The lowest address of the calling thread's stack, found once per thread.
const char *stackEnd()
{
    thread_local const char *end = [] {
        void *address = nullptr;
        size_t size = 0;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstack(&attributes, &address, &size);
            pthread_attr_destroy(&attributes);
        }
        return static_cast<const char *>(address);
    }();
    return end;
}

bool stackNearlyGone()
{
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    return stackEnd() && here - stackEnd() < static_cast<std::ptrdiff_t>(stackReserve);
}

// The files whose File nodes are being read, outermost first: the first is
// the file the program opened.
struct Includer {
    std::string name;  // as the toolkit opened it
    std::string path;  // the same file's real path, to compare
};
thread_local std::vector<Includer> includers;

std::string fileName(SoInput *in)
{
    const char *name = in->getCurFileName();
    return name && *name ? name : "(scene text)";
}

[[noreturn]] void refuse(const std::string &file, const std::string &why)
{
    std::fprintf(stderr, "Cannot read file %s: %s\n", file.c_str(), why.c_str());
    std::fflush(nullptr);
    // _exit, not exit: the toolkit is in the middle of a read, and its
    // clean-up handlers could crash on the way out.
    _exit(1);
}

[[noreturn]] void refuseTooDeep(SoInput *in)
{
    refuse(includers.empty() ? fileName(in) : includers.front().name, "its scene is nested too deep");
}

// A File node that, before it reads the file it names, looks for the file
// it is in among those being read already. No type of its own: to the
// toolkit and to the programs it is a File node.
class CheckedFile : public SoFile {
public:
    static void *create() { return new CheckedFile; }

protected:
    SbBool readNamedFile(SoInput *in) override
    {
        if (stackNearlyGone()) refuseTooDeep(in);
        Includer here{fileName(in), fileName(in)};
        char path[PATH_MAX];
        if (realpath(here.name.c_str(), path)) here.path = path;
        for (size_t i = 0; i < includers.size(); ++i) {
            if (includers[i].path != here.path) continue;
            std::string why = (i == 0 ? "it" : here.name) + " includes itself";
            for (size_t j = i + 1; j < includers.size(); ++j)
                why += (j == i + 1 ? " through " : ", ") + includers[j].name;
            refuse(includers.front().name, why);
        }
        includers.push_back(here);
        SbBool read = SoFile::readNamedFile(in);
        includers.pop_back();
        return read;
    }
};

// A group that, before it reads its children, makes sure the stack has room
// for them. No type of its own either.
template <class Group>
class CheckedGroup : public Group {
public:
    static void *create() { return new CheckedGroup; }

protected:
    SbBool readInstance(SoInput *in, unsigned short flags) override
    {
        if (stackNearlyGone()) refuseTooDeep(in);
        return Group::readInstance(in, flags);
    }
};

template <class Group>
void check()
{
    SoType type = Group::getClassTypeId();
    if (!type.isBad()) SoType::overrideType(type, CheckedGroup<Group>::create);
}

// The Coin versions on which the reader was measured to recurse without a
// limit.
const char *const measuredVersions = "4.0.0, 4.0.3";

const bool installed = [] {
    const char *fix = "scene-reading-limits";
    if (!platform::fixWanted(fix)) return false;
    const std::string version = platform::coinVersion();
    if (!platform::measuredOn(version, measuredVersions)) {
        platform::fixLeftOut(fix, "Coin " + version + " is not a version it was measured on (" + measuredVersions + ")");
        return false;
    }
    SoDB::init();
    SoType::overrideType(SoFile::getClassTypeId(), CheckedFile::create);
    check<SoGroup>();
    check<SoSeparator>();
    check<SoAnnotation>();
    check<SoArray>();
    check<SoBlinker>();
    check<SoExtSelection>();
    check<SoGeoSeparator>();
    check<SoLOD>();
    check<SoLevelOfDetail>();
    check<SoLocateHighlight>();
    check<SoMultipleCopy>();
    check<SoPathSwitch>();
    check<SoSelection>();
    check<SoSwitch>();
    check<SoTransformSeparator>();
    check<SoWWWAnchor>();
    check<SoVRMLAnchor>();
    check<SoVRMLBillboard>();
    check<SoVRMLCollision>();
    check<SoVRMLGroup>();
    check<SoVRMLLOD>();
    check<SoVRMLSwitch>();
    check<SoVRMLTransform>();
    // The reader makes a node by its type: a File node it makes now must be
    // the checked one.
    SoNode *made = static_cast<SoNode *>(SoType::fromName("File").createInstance());
    const bool checked = dynamic_cast<CheckedFile *>(made) != nullptr;
    if (made) {
        made->ref();
        made->unref();
    }
    if (!checked) {
        platform::fixLeftOut(fix, "the reader does not make the checked nodes");
        return false;
    }
    platform::fixInForce(fix, "Coin " + version + ", File nodes and groups read with a check ahead");
    return true;
}();

} // namespace
