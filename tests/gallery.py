#!/usr/bin/env python3
"""Writes the gallery, BUILD/gallery/index.html and a page per program, and checks it.

The index shows every program of the manifest (BUILD/programs.tsv, as the
build read it) under its topic: its reviewed reference picture (or, for a
console program, the first lines it printed), its title and lesson, and a
filter box that narrows the programs by name, title, topic or a toolkit
class the source or its shared pieces use (SoTimeCounter). It works from
file://, without a server.

Each program's page, BUILD/gallery/NAME.html, linked to the previous and
next program in the manifest's order and to its topic's others, holds: its
title and window kind; what it shows, how to work it and the data it reads
(from its source's header comment); the commands to run and test it; its
reviewed reference pictures, each moment named; what the tests left of it
in BUILD/gallery (the picture of its window, NAME.png; its moving picture,
NAME.moving.png with NAME.moving.txt, for a program that moves by itself;
its pictures before and after its main interaction, NAME.before.png and
NAME.after.png with NAME.did.txt and NAME.printed.txt; or what a console
program printed, NAME.txt); its source, coloured by Pygments, with the
lines that make this lesson marked: those that are not the frame the
programs share, which is found by counting the lines the sources hold in
common; and the tests that check it, each with the first sentence of its
comment (the build's own list of tests where it has one, else the tests'
sources).

After writing, the pages are read back: an entry for every program, and
every picture and link leading to a file that is there; and every program
with a window has its reviewed reference pictures,
SOURCE/tests/references/NAME/ (start.png at least). After a test run
(without --without-tests) every moving picture and before-and-after pair
that the gallery-pictures test's list, BUILD/gallery/motion.tsv, names is
there, and every moving picture is a whole animated PNG of more than one
frame that a browser plays (its chunks in order, their CRCs right, the
frames numbered in one sequence and inside the canvas, each frame's pixels
inflating to its size) and under MOVING_LIMIT bytes. With --without-tests
(./suite gallery) the pages are written from the repository alone, and
each says what a test run would add instead. Anything missing is listed on
standard error and the exit status is 1.

It also writes BUILD/gallery/review.html, the review page of reference
pictures: for each picture that changed (BUILD/gallery/review/NAME/MOMENT,
left there by ./suite references, or by a test whose window no longer looks
like its reference) the reference, the new picture and their difference side
by side. A picture taken anew is shown with its note,
SOURCE/tests/references/NAME/MOMENT.why, saying why; one without a note, or
whose note git has seen no change to since the picture's last change (it
then says why the old picture was taken), is marked "no reason given".
With --review-only it writes that page alone.
"""

import argparse
import html
import html.parser
import json
import os
import re
import struct
import subprocess
import sys
import zlib

OUTPUT_LINES = 12  # of a console program's output
MOVING_LIMIT = 400 * 1024  # bytes a moving picture may take


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().strip()
    except OSError:
        return ""


def expected_pictures(gallery):
    """{name: set of kinds ("moving", "before-after")} from motion.tsv; None if it is missing."""
    path = os.path.join(gallery, "motion.tsv")
    if not os.path.isfile(path):
        return None
    wanted = {}
    for kind, name in read_table(path, 2):
        wanted.setdefault(name, set()).add(kind)
    return wanted


def apng_faults(path):
    """What keeps a file from being an animated PNG of more than one frame
    that a browser plays; an empty list if nothing does."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return [f"cannot be read: {e}"]
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return ["is no PNG"]
    chunks, at = [], 8
    while at < len(data):
        if at + 12 > len(data):
            return ["ends inside a chunk"]
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            return [f"its {kind!r} chunk is cut off"]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            return [f"the CRC of its {kind.decode('latin-1')} chunk at byte {at} is wrong"]
        chunks.append((kind, body))
        at += 12 + length
    kinds = [k for k, _ in chunks]
    faults = []
    if not kinds or kinds[0] != b"IHDR" or kinds[-1] != b"IEND":
        return ["does not begin with IHDR and end with IEND"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        return [f"has a pixel format this check does not know (depth {depth}, colour type {colour})"]
    if b"acTL" not in kinds:
        return ["is a still PNG: no acTL chunk"]
    if b"IDAT" not in kinds or kinds.index(b"acTL") > kinds.index(b"IDAT"):
        faults.append("its acTL chunk does not come before the image data")
    (frames, _plays) = struct.unpack(">II", chunks[kinds.index(b"acTL")][1])
    # The frames: each fcTL with the data that follows it up to the next.
    sequence, found, current = 0, [], None
    for kind, body in chunks:
        if kind == b"fcTL":
            number, w, h, x, y, delay_num, delay_den, dispose, blend = struct.unpack(">IIIIIHHBB", body)
            if number != sequence:
                faults.append(f"fcTL number {number} where {sequence} was due")
            sequence = number + 1
            if not found and (x, y, w, h) != (0, 0, width, height):
                faults.append("its first frame does not cover the whole picture")
            if w == 0 or h == 0 or x + w > width or y + h > height:
                faults.append(f"frame {len(found)} lies outside the picture")
            if dispose > 2 or blend > 1:
                faults.append(f"frame {len(found)} has an unknown dispose or blend operation")
            current = {"size": (w, h), "data": b"", "kind": None}
            found.append(current)
        elif kind in (b"IDAT", b"fdAT"):
            if current is None:
                if kind == b"fdAT":
                    faults.append("frame data before any fcTL chunk")
                continue  # an IDAT without fcTL: a default image that is no frame
            if current["kind"] not in (None, kind):
                faults.append("a frame mixes IDAT and fdAT chunks")
            current["kind"] = kind
            if kind == b"fdAT":
                (number,) = struct.unpack(">I", body[:4])
                if number != sequence:
                    faults.append(f"fdAT number {number} where {sequence} was due")
                sequence = number + 1
                body = body[4:]
            current["data"] += body
    if frames != len(found):
        faults.append(f"acTL says {frames} frames, there are {len(found)}")
    if len(found) < 2:
        faults.append(f"has {len(found)} frame: nothing moves")
    for n, frame in enumerate(found):
        w, h = frame["size"]
        if frame["kind"] is None:
            faults.append(f"frame {n} has no pixels")
            continue
        try:
            raw = zlib.decompress(frame["data"])
        except zlib.error as e:
            faults.append(f"the pixels of frame {n} do not inflate: {e}")
            continue
        stride = w * channels + 1
        if len(raw) != h * stride:
            faults.append(f"the pixels of frame {n} are {len(raw)} bytes, not {h * stride}")
        elif any(raw[row * stride] > 4 for row in range(h)):
            faults.append(f"frame {n} has a row with an unknown filter")
    if os.path.getsize(path) > MOVING_LIMIT:
        faults.append(f"is {os.path.getsize(path)} bytes, more than {MOVING_LIMIT}")
    return faults


def read_table(path, columns):
    rows = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line:
                continue
            fields = line.split("\t")
            if len(fields) != columns:
                sys.exit(f"{path}: not {columns} columns: {line}")
            rows.append(fields)
    return rows


def header_fields(source):
    """The header comment's "Shows:", "Controls:" and "Data:" paragraphs."""
    fields = {}
    try:
        with open(source, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return fields
    match = re.match(r"\s*/\*(.*?)\*/", text, re.S)
    if not match:
        return fields
    current = None
    for line in match.group(1).splitlines():
        line = re.sub(r"^\s*\*?\s?", "", line)
        label = re.match(r"([A-Z][a-z]+):\s*(.*)", line)
        if label:
            current = label.group(1)
            fields[current] = label.group(2).strip()
        elif current and line.strip():
            fields[current] += " " + line.strip()
        else:
            current = None
    return fields


KINDS = {"render-area": "render area", "examiner-viewer": "examiner viewer",
         "console": "console program, no window", "raw-window": "its own X window"}


def e(text):
    return html.escape(str(text))


def marks(name):
    """How test names mention a program: turning_shape and TurningShape."""
    return name.replace("-", "_"), "".join(word.capitalize() for word in name.split("-"))


def mentions(text, name):
    snake, camel = marks(name)
    return bool(re.search(rf"{snake}([^a-z_]|$)|{camel}([^a-zA-Z]|$)", text))


# The source, as a lesson -------------------------------------------------

def normalized(line):
    """A line as the frame test sees it: blanks collapsed, texts, numbers and
    a code line's trailing remark left out, so that `setTitle("Robot")` is
    the same line in every program."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line.strip())
    if not line.startswith("//"):
        line = re.sub(r"\s*//.*$", "", line)  # a code line's own remark
    line = re.sub(r"\b\d+(\.\d*)?f?\b", "0", line)
    return re.sub(r"\s+", " ", line)


def frame_lines(sources, kinds):
    """The lines of the frame that the programs share, found by counting,
    not by markers: those that a quarter of all programs hold, or half of
    the programs of one kind (render areas, viewers, console programs)."""
    def counted(names):
        counts = {}
        for name in names:
            for line in {normalized(l) for l in sources[name]}:
                counts[line] = counts.get(line, 0) + 1
        return counts

    frame = {line for line, count in counted(sources).items() if count >= max(3, len(sources) / 4)}
    for kind in set(kinds.values()):
        names = [name for name in sources if kinds[name] == kind]
        frame |= {line for line, count in counted(names).items() if count >= max(3, len(names) / 2)}
    return frame


def lesson_lines(lines, frame):
    """The numbers (from 1) of the lines that make this program's lesson:
    its code and comments past the header block that are not the shared
    frame's, leaving out blank lines, braces and includes."""
    header_end = 0
    if lines and lines[0].lstrip().startswith("/*"):
        header_end = next((n for n, l in enumerate(lines, 1) if "*/" in l), 0)
    own = []
    for number, line in enumerate(lines, 1):
        text = line.strip()
        if number <= header_end or not text or text.startswith("#include"):
            continue
        if re.fullmatch(r"[{}();,\s]*", text) or normalized(line) in frame:
            continue
        own.append(number)
    return own


def classes_used(text):
    """The toolkit's classes a source names (SoTimeCounter, SbVec3f, SoQt...)."""
    return sorted(set(re.findall(r"\b(So[A-Z]\w*|Sb[A-Z]\w*)\b", text)))


def shared_pieces(text, source_dir):
    """The texts of the examples/common headers a program includes."""
    texts = []
    for piece in re.findall(r'#include\s+"\.\./common/([\w.-]+)"', text):
        texts.append(read_text(os.path.join(source_dir, "examples", "common", piece)))
    return texts


def highlighted(lines, own):
    from pygments import highlight
    from pygments.formatters import HtmlFormatter
    from pygments.lexers import CppLexer
    formatter = HtmlFormatter(linenos="table", hl_lines=own, cssclass="source", lineanchors="line")
    return highlight("\n".join(lines) + "\n", CppLexer(), formatter)


def source_style():
    from pygments.formatters import HtmlFormatter
    return HtmlFormatter(cssclass="source").get_style_defs(".source")


# The tests that check a program -------------------------------------------

def test_sources(source_dir):
    """Every test case in the tests' sources: (file, suite, name, what it
    proves), the last from the comment just above it, or from its name."""
    cases = []
    top = os.path.join(source_dir, "tests")
    for folder, _subfolders, files in sorted(os.walk(top)):
        if os.path.relpath(folder, top).split(os.sep)[0] in ("bench", "references", "harness", "preload", "tools"):
            continue
        for file in sorted(f for f in files if f.endswith(".cpp")):
            lines = read_text(os.path.join(folder, file)).split("\n")
            for n, line in enumerate(lines):
                found = re.match(r"\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", line)
                if not found:
                    continue
                comment, k = [], n - 1
                while k >= 0 and lines[k].strip().startswith("//"):
                    comment.insert(0, lines[k].strip()[2:].strip())
                    k -= 1
                said = " ".join(comment)
                said = first_sentence(said) if said else words(found.group(2))
                cases.append((file[:-4], found.group(1), found.group(2), said))
    return cases


def words(identifier):
    """EndsWithStatusOneWithoutADisplay_AndSaysSo -> Ends with status one without a display, and says so."""
    spaced = re.sub(r"(?<=[a-z0-9_])A(?=[A-Z][a-z])", "A ", identifier)
    spaced = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", " ", spaced)
    spaced = re.sub(r"\s*_\s*", ", ", spaced)
    said = " ".join(w.lower() if re.fullmatch(r"[A-Z][a-z]*,?", w) else w for w in spaced.split())
    return said[:1].upper() + said[1:] + "."


def first_sentence(comment, longest=240):
    """A comment's first sentence, cut at a word if it runs long."""
    found = re.match(r"(.*?[.!?])(\s|$)", comment)
    said = found.group(1) if found else comment
    if len(said) > longest:
        said = said[:longest].rsplit(" ", 1)[0] + " ..."
    return said


def kind_wide(source_dir):
    """Fixtures instantiated over every program of a kind: {fixture: predicate}."""
    wide = {}
    top = os.path.join(source_dir, "tests")
    for folder, _subfolders, files in os.walk(top):
        for file in (f for f in files if f.endswith(".cpp")):
            for fixture, predicate in re.findall(
                    r"INSTANTIATE_TEST_SUITE_P\(\s*\w+\s*,\s*(\w+)\s*,\s*::testing::ValuesIn\(\s*programsWhere\("
                    r"&ProgramEntry::(\w+)\)", read_text(os.path.join(folder, file))):
                wide[fixture] = predicate
    return wide


PREDICATES = {"windowed": ("render-area", "examiner-viewer"), "rawWindow": ("raw-window",), "console": ("console",)}


def registered_tests(build):
    """The tests CTest knows in this build, each with its labels (among
    them the name of every program it starts); None where it has none."""
    if not os.path.isfile(os.path.join(build, "CTestTestfile.cmake")):
        return None
    try:
        run = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, timeout=60)
        tests = json.loads(run.stdout)["tests"]
    except (OSError, ValueError, KeyError, subprocess.SubprocessError):
        return None
    found = []
    for test in tests:
        labels = {label for p in test.get("properties", []) if p["name"] == "LABELS" for label in p["value"]}
        found.append((test["name"].split("  # ")[0], labels))
    return found or None


def tests_of(program, cases, wide, registered):
    """The tests that check a program, each with what it proves: in a built
    tree every test that starts it (CTest labels each test with the
    programs it starts), else what the tests' sources say."""
    name, component = program[0], program[1]
    said = {(file, suite, case): proves for file, suite, case, proves in cases}
    found = []
    if registered:
        for test, labels in registered:
            if name not in labels:
                continue
            file, rest = test.split(".", 1) if "." in test else (test, "")
            parts = re.split(r"[./]", rest)
            proves = next((said[(file, parts[i], parts[i + 1])] for i in range(len(parts) - 1)
                           if (file, parts[i], parts[i + 1]) in said), "")
            found.append((test, proves))
        return found
    for file, suite, case, proves in cases:
        if mentions(suite, name) or mentions(case, name):
            found.append((f"{file}.{suite}.{case}", proves))
        elif component in PREDICATES.get(wide.get(suite, ""), ()):
            found.append((f"{file}.All/{suite}.{case}/{marks(name)[0]}", proves))
    return found


# The pages ----------------------------------------------------------------

STYLE = """body{font-family:sans-serif;margin:2em;max-width:80em;color:#222}
[hidden]{display:none !important}
a{color:#0645ad}
nav.topics a{margin-right:1em}
#filter{font-size:12pt;padding:.3em;width:24em;margin:.5em 0 1em}
div.program{display:inline-block;vertical-align:top;width:220px;margin:0 1.2em 1.6em 0}
div.program img,div.program pre{width:216px;border:1px solid #888;background:#000}
div.program pre{height:150px;overflow:hidden;font-size:7pt;margin:0;padding:2px;background:#f4f4f4}
div.program h3{font-size:10pt;margin:.2em 0}
div.program p{font-size:9pt;margin:0}
nav.walk{margin-bottom:1em;font-size:10pt}
nav.walk > a{margin-right:1.2em}
div.pictures{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-start}
figure{margin:0;max-width:320px}
figure img{border:1px solid #888;background:#000;max-width:320px;display:block}
figcaption{font-size:9pt}
dt{font-weight:bold;margin-top:.4em}
dd{margin-left:1em}
pre.output,pre.printed{background:#f4f4f4;padding:.4em;max-height:24em;overflow:auto;font-size:9pt}
p.missing{color:#8a4b00;font-style:italic}
code.command{background:#f4f4f4;padding:.1em .3em}
ul.tests li{margin:.2em 0;font-size:10pt}
ul.tests code{font-size:9pt}
.source .hll{background-color:#fff3b0;display:block}
.source{font-size:9.5pt}
.source td.linenos{background:#f4f4f4;color:#888}
span.lesson-mark{background:#fff3b0;padding:0 .4em}
"""

FILTER = """<script>
// Narrows the index to the programs whose name, title, topic or toolkit
// classes hold every word typed.
const box = document.getElementById('filter');
function narrow() {
  const words = box.value.toLowerCase().split(/\\s+/).filter(w => w);
  for (const section of document.querySelectorAll('section.topic')) {
    let shown = 0;
    for (const card of section.querySelectorAll('div.program')) {
      const hay = card.dataset.search;
      const hit = words.every(w => hay.includes(w));
      card.hidden = !hit;
      if (hit) shown++;
    }
    section.hidden = shown == 0;
  }
}
box.addEventListener('input', narrow);
narrow();
</script>"""


def page(title, body):
    return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            f"<title>{e(title)}</title><link rel=\"stylesheet\" href=\"gallery.css\"></head>"
            f"<body>{body}</body></html>\n")


def moment_caption(moment):
    """start -> start: as the window first shows; gate-open-t02.0s -> gate open, 2 s after the start."""
    if moment == "start":
        return "start: as the window first shows"
    timed = re.fullmatch(r"(?:(.*)-)?t(\d+(?:\.\d+)?)s", moment)
    if timed:
        when = f"{float(timed.group(2)):g} s after the start"
        return f"{timed.group(1).replace('-', ' ')}, {when}" if timed.group(1) else when
    return moment.replace("-", " ")


def reference_moments(source_dir, name):
    folder = os.path.join(source_dir, "tests", "references", name)
    if not os.path.isdir(folder):
        return []
    moments = [f[:-4] for f in os.listdir(folder) if f.endswith(".png")]

    def order(moment):
        timed = re.fullmatch(r"t(\d+(?:\.\d+)?)s", moment)
        return (moment != "start", 0 if timed else 1, float(timed.group(1)) if timed else 0, moment)
    return sorted(moments, key=order)


def console_output(name, gallery, lines=OUTPUT_LINES):
    path = os.path.join(gallery, name + ".txt")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        printed = f.read().splitlines()
    if not printed:
        return "<i>(prints nothing)</i>"
    shown = "\n".join(e(line) for line in printed[:lines])
    if len(printed) > lines:
        shown += f"\n<i>... {len(printed) - lines} more lines</i>"
    return shown


class Lessons:
    """What the pages are made of, read once: the manifest, the sources, the
    tests and what a test run left in the gallery folder."""

    def __init__(self, build, source_dir, after_tests):
        self.build, self.source_dir = build, source_dir
        self.gallery = os.path.join(build, "gallery")
        self.after_tests = after_tests
        self.programs = read_table(os.path.join(build, "programs.tsv"), 7)
        self.topics = read_table(os.path.join(build, "topics.tsv"), 2)
        self.headings = dict(self.topics)
        self.sources = {p[0]: read_text(os.path.join(source_dir, "examples", p[0], p[0] + ".cpp")).split("\n")
                        for p in self.programs}
        self.frame = frame_lines(self.sources, {p[0]: p[1] for p in self.programs})
        self.cases = test_sources(source_dir)
        self.wide = kind_wide(source_dir)
        self.registered = registered_tests(build)
        self.wanted = expected_pictures(self.gallery)

    def link_to_source(self, name, number=None):
        path = os.path.relpath(os.path.join(self.source_dir, "examples", name, name + ".cpp"), self.gallery)
        return path

    def reference(self, name, moment):
        return os.path.relpath(os.path.join(self.source_dir, "tests", "references", name, moment + ".png"),
                               self.gallery)

    def search_text(self, program):
        name, _component, title, _data, _arguments, teaches, topic = program
        text = "\n".join(self.sources[name])
        used = classes_used(text + "\n".join(shared_pieces(text, self.source_dir)))
        return " ".join([name, title, topic, self.headings.get(topic, ""), teaches] + used).lower()

    def card(self, program):
        name, component, title = program[0], program[1], program[2]
        out = [f'<div class="program" id="{e(name)}" data-search="{e(self.search_text(program))}">',
               f'<a href="{e(name)}.html">']
        if component == "console":
            printed = console_output(name, self.gallery, 10)
            out.append(f"<pre>{printed if printed is not None else '(prints a report: run ./suite test to see it here)'}</pre>")
        else:
            out.append(f'<img src="{e(self.reference(name, "start"))}" alt="{e(name)}">')
        out.append(f"<h3><code>{e(name)}</code></h3></a>")
        if title != "-":
            out.append(f"<p>&ldquo;{e(title)}&rdquo;</p>")
        out.append(f'<p class="teaches">{e(program[5])}</p></div>')
        return "".join(out)

    def index(self):
        present = [t for t, _ in self.topics if any(p[6] == t for p in self.programs)]
        body = ["<h1>Inventor examples</h1>",
                "<p>Every program of the suite by topic, each with a page of its own: its pictures, its lesson, "
                "its source with the lesson's lines marked, and the tests that check it. Start one with "
                "<code>./suite run NAME</code>, test it with <code>./suite test NAME</code>.</p>",
                '<input id="filter" type="search" placeholder="Filter: a name, title, topic or class such as SoTimeCounter" '
                'aria-label="Filter the programs">',
                '<nav class="topics">' + "".join(f'<a href="#{t}">{e(self.headings[t])}</a>' for t in present) + "</nav>"]
        for topic in present:
            body.append(f'<section class="topic" id="{topic}"><h2>{e(self.headings[topic])}</h2>')
            body += [self.card(p) for p in self.programs if p[6] == topic]
            body.append("</section>")
        body.append(FILTER)
        return page("Inventor examples", "\n".join(body))

    def missing(self, what):
        return f'<p class="missing">{what}</p>'

    def lesson_page(self, at):
        program = self.programs[at]
        name, component, title, _data, _arguments, teaches, topic = program
        lines = self.sources[name]
        header = header_fields(os.path.join(self.source_dir, "examples", name, name + ".cpp"))
        previous, following = self.programs[at - 1][0], self.programs[(at + 1) % len(self.programs)][0]
        siblings = [p[0] for p in self.programs if p[6] == topic and p[0] != name]
        body = [f'<nav class="walk"><a href="index.html#{e(name)}" rel="index">All programs</a>'
                f'<a href="{e(previous)}.html" rel="prev">&larr; {e(previous)}</a>'
                f'<a href="{e(following)}.html" rel="next">{e(following)} &rarr;</a>'
                + (f"<span>{e(self.headings.get(topic, topic))}: "
                   + ", ".join(f'<a href="{e(s)}.html" class="sibling">{e(s)}</a>' for s in siblings) + "</span>"
                   if siblings else "") + "</nav>",
                f'<h1><code>{e(name)}</code>' + (f" &ldquo;{e(title)}&rdquo;" if title != "-" else "") + "</h1>",
                f'<p class="kind">{e(KINDS.get(component, component))} &middot; {e(self.headings.get(topic, topic))}</p>',
                f'<p class="teaches">{e(teaches)}</p>', "<dl>"]
        for label, key in (("What it shows", "Shows"), ("How to work it", "Controls"), ("Data", "Data")):
            body.append(f"<dt>{label}</dt><dd>{e(header.get(key, '(not said in the source)'))}</dd>")
        body.append("</dl>")

        body.append(f'<h2>Run it</h2><p><code class="command">./suite run {e(name)}</code> builds it and '
                    f'starts it from its folder; <code class="command">./suite test {e(name)}</code> runs its tests.</p>')

        if component == "console":
            body.append("<h2>What it prints</h2>")
            printed = console_output(name, self.gallery, 200)
            body.append(f'<pre class="output">{printed}</pre>' if printed is not None else
                        self.missing("What it prints is kept by <code>./suite test</code>; this build has no test run yet."))
        else:
            body.append('<h2>Its pictures</h2><div class="pictures references">')
            for moment in reference_moments(self.source_dir, name):
                body.append(f'<figure><img src="{e(self.reference(name, moment))}" alt="{e(name)} {e(moment)}">'
                            f"<figcaption>{e(moment_caption(moment))}</figcaption></figure>")
            body += self.motion(name)
        body.append(f'<h2>Its source</h2><p><a href="{e(self.link_to_source(name))}">examples/{e(name)}/{e(name)}.cpp</a>. '
                    f'<span class="lesson-mark">Marked lines</span> make this lesson; the rest is the frame that '
                    f"the programs share and its header block.</p>")
        own = lesson_lines(lines, self.frame)
        body.append(f'<div class="listing" data-lesson-lines="{" ".join(map(str, own))}">{highlighted(lines, own)}</div>')

        tests = tests_of(program, self.cases, self.wide, self.registered)
        body.append(f"<h2>The tests that check it</h2>")
        if tests:
            body.append('<ul class="tests">' + "".join(
                f"<li><code>{e(test)}</code>" + (f": {e(proves)}" if proves else "") + "</li>" for test, proves in tests)
                        + "</ul>")
        else:
            body.append(self.missing("No test names this program."))
        return page(f"{name}: Inventor examples", "\n".join(body))

    def motion(self, name):
        """The pictures a test run made, after the references: the window as
        the last run saw it, its motion, its pictures before and after."""
        out, notes = [], []
        kinds = (self.wanted or {}).get(name, set())
        if os.path.isfile(os.path.join(self.gallery, name + ".png")) or self.after_tests:
            out.append(f'<figure class="last-run"><img src="{e(name)}.png" alt="{e(name)} as tested">'
                       "<figcaption>as the last test run saw it</figcaption></figure>")
        else:
            notes.append("its window as a test run sees it")
        if os.path.isfile(os.path.join(self.gallery, name + ".moving.png")):
            caption = read_text(os.path.join(self.gallery, name + ".moving.txt"))
            out.append(f'<figure class="moving"><picture><source srcset="{e(name)}.moving.png" type="image/apng">'
                       f'<img src="{e(name)}.png" alt="{e(name)} moving"></picture>'
                       f"<figcaption>in motion: {e(caption)}</figcaption></figure>")
        elif "moving" in kinds or self.wanted is None:
            notes.append("its moving picture, where it moves by itself")
        out.append("</div>")
        if os.path.isfile(os.path.join(self.gallery, name + ".before.png")):
            out.append('<h2>Worked by hand</h2><div class="pictures interaction">'
                       f'<figure><img src="{e(name)}.before.png" alt="before"><figcaption>before</figcaption></figure>'
                       f'<figure><img src="{e(name)}.after.png" alt="after"><figcaption>after: '
                       f'{e(read_text(os.path.join(self.gallery, name + ".did.txt")))}</figcaption></figure>')
            printed = read_text(os.path.join(self.gallery, name + ".printed.txt"))
            if printed:
                out.append(f'<pre class="printed">{e(printed)}</pre>')
            out.append("</div>")
        elif "before-after" in kinds or self.wanted is None:
            notes.append("its pictures before and after its main interaction")
        if notes:
            out.append(self.missing("Not here yet, because this build has no test run: " + "; ".join(notes)
                                    + ". <code>./suite test</code> makes them."))
        return out


def write(build, source_dir, after_tests=True):
    gallery = os.path.join(build, "gallery")
    os.makedirs(gallery, exist_ok=True)
    lessons = Lessons(build, source_dir, after_tests)
    with open(os.path.join(gallery, "gallery.css"), "w", encoding="utf-8") as f:
        f.write(STYLE + source_style() + "\n")
    index = os.path.join(gallery, "index.html")
    with open(index, "w", encoding="utf-8") as f:
        f.write(lessons.index())
    for at, program in enumerate(lessons.programs):
        with open(os.path.join(gallery, program[0] + ".html"), "w", encoding="utf-8") as f:
            f.write(lessons.lesson_page(at))
    return index, [p[0] for p in lessons.programs], lessons.programs


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.entries = [], []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "img" and "src" in attrs:
            self.links.append(attrs["src"])
        if tag == "source" and "srcset" in attrs:
            self.links.append(attrs["srcset"])
        if tag in ("a", "link") and "href" in attrs and not attrs["href"].startswith("#"):
            self.links.append(attrs["href"].split("#")[0])
        if tag == "div" and attrs.get("class") == "program":
            self.entries.append(attrs.get("id"))


REVIEW_STYLE = """body{font-family:sans-serif;margin:2em}
div.change{margin-bottom:2em}
figure{display:inline-block;vertical-align:top;margin:0 1em 0 0}
figure img{border:1px solid #888;background:#000;max-width:520px}
figcaption{font-size:9pt}
p.why{white-space:pre-line;max-width:60em}
p.no-reason{color:#b00;font-weight:bold}"""


def changed_pictures(review):
    """(program, moment, kinds there) for each picture of the review folder."""
    found = []
    if not os.path.isdir(review):
        return found
    for program in sorted(os.listdir(review)):
        folder = os.path.join(review, program)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith(".new.png"):
                moment = name[: -len(".new.png")]
                kinds = [k for k in ("reference", "new", "difference")
                         if os.path.isfile(os.path.join(folder, f"{moment}.{k}.png"))]
                found.append((program, moment, kinds))
    return found


def git(folder, *arguments):
    """What git prints for a command run in a folder; None where git, or a history of the folder, cannot be had."""
    try:
        done = subprocess.run(["git", "-C", folder, *arguments], capture_output=True, text=True, check=False)
    except OSError:
        return None
    return done.stdout.strip() if done.returncode == 0 else None


def note_is_current(picture, note):
    """Whether a picture's note was written since the picture last changed:
    the note has changes not yet committed, or its last commit is the
    picture's last commit or came after it. A note left as it was while the
    picture changed says why the old picture was taken. Where git cannot
    tell (no repository, or no git), a note that is there counts."""
    folder = os.path.dirname(picture)
    picture, note = os.path.basename(picture), os.path.basename(note)
    if git(folder, "rev-parse", "--is-inside-work-tree") != "true":
        return True
    if git(folder, "status", "--porcelain", "--", note):
        return True
    if git(folder, "status", "--porcelain", "--", picture):
        return False
    picture_commit = git(folder, "log", "-1", "--format=%H", "--", picture)
    note_commit = git(folder, "log", "-1", "--format=%H", "--", note)
    if not picture_commit or not note_commit or picture_commit == note_commit:
        return True
    return git(folder, "merge-base", "--is-ancestor", note_commit, picture_commit) is None


def same_file(a, b):
    try:
        with open(a, "rb") as x, open(b, "rb") as y:
            return x.read() == y.read()
    except OSError:
        return False


def reference_dir(source):
    """Where the references are read and written: as the tests take it."""
    return os.environ.get("EXAMPLES_REFERENCE_DIR") or os.path.join(source, "tests", "references")


def write_review(build, source):
    gallery = os.path.join(build, "gallery")
    os.makedirs(gallery, exist_ok=True)
    review = os.path.join(gallery, "review")
    changes = changed_pictures(review)
    page = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Reference pictures to review</title>',
            f"<style>{REVIEW_STYLE}</style></head><body><h1>Reference pictures to review</h1>"]
    entries, unexplained = [], 0
    captions = {"reference": "reference", "new": "new picture", "difference": "difference"}
    for program, moment, kinds in changes:
        folder = os.path.join(reference_dir(source), program)
        picture, note = os.path.join(folder, moment + ".png"), os.path.join(folder, moment + ".why")
        # Taken anew, the new picture is the reference now, to the byte.
        retaken = same_file(os.path.join(review, program, f"{moment}.new.png"), picture)
        entry = [f'<div class="change" id="{html.escape(program)}-{html.escape(moment)}">'
                 f"<h2><code>{html.escape(program)}</code> {html.escape(moment)}</h2>"]
        if not retaken:
            entry.append('<p class="failed">Does not look like its reference: this picture failed its test, '
                         "and the reference was not taken anew.</p>")
        else:
            if "reference" not in kinds:
                entry.append("<p>No reference before: a new one.</p>")
            text = read_text(note) if os.path.isfile(note) else ""
            if text and note_is_current(picture, note):
                entry.append(f'<p class="why">{html.escape(text)}</p>')
            else:
                unexplained += 1
                why_not = (f"tests/references/{program}/{moment}.why is older than the picture: it says why "
                           "the old one was taken" if text else
                           f"no note tests/references/{program}/{moment}.why")
                entry.append(f'<p class="no-reason">no reason given ({html.escape(why_not)})</p>')
        for kind in kinds:
            src = f"review/{program}/{moment}.{kind}.png"
            entry.append(f'<figure><img src="{html.escape(src)}" alt="{html.escape(kind)}">'
                         f"<figcaption>{captions[kind]}</figcaption></figure>")
        entry.append("</div>")
        entries += entry
    if not changes:
        page.append("<p>No picture differs from its reference.</p>")
    else:
        page.append(f"<p>{len(changes)} pictures differ from their references (tests/references/NAME/MOMENT.png). "
                    "Look at each beside the program's lesson; <code>git diff --stat tests/references</code> "
                    "lists what <code>./suite references</code> rewrote, <code>git checkout tests/references/NAME</code> "
                    "puts a program's back. In the difference, red pixels differ beyond the rule, yellow ones by "
                    "less. Beside each picture taken anew stands its note, tests/references/NAME/MOMENT.why, "
                    f"saying why; taken anew with no reason given: {unexplained}.</p>")
    page += entries
    page.append("</body></html>")
    path = os.path.join(gallery, "review.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")
    return path, changes


def page_links(path):
    found = Links()
    with open(path, encoding="utf-8") as f:
        found.feed(f.read())
    return found


def check(index, names, programs, source_dir, after_tests=True):
    """What is wrong with the written pages, one line each. After a test run
    everything the tests make must be there too; without one, only what
    the repository holds."""
    gallery = os.path.dirname(index)
    front = page_links(index)
    faults = [f"no entry for {name}" for name in names if name not in front.entries]
    pages = {name: page_links(os.path.join(gallery, name + ".html")) for name in names}
    links = set(front.links)
    for name in names:
        links |= set(pages[name].links)
    faults += [f"{link} does not resolve" for link in sorted(links)
               if not os.path.isfile(os.path.join(gallery, link))]
    for name, component, *_ in programs:
        if component != "console" and not os.path.isfile(
                os.path.join(source_dir, "tests", "references", name, "start.png")):
            faults.append(f"{name} has no reference pictures (tests/references/{name}/start.png): "
                          f"./suite references {name}")
    if not after_tests:
        return faults
    wanted = expected_pictures(gallery)
    if wanted is None:
        faults.append("motion.tsv, the list of moving pictures and before-and-after pairs, is missing: "
                      "the gallery-pictures test did not run")
        wanted = {}
    for name in sorted(set(wanted) - set(names)):
        faults.append(f"motion.tsv names {name}, no program of the manifest")
    for name in names:
        kinds = wanted.get(name, set())
        moving = os.path.join(gallery, name + ".moving.png")
        if "moving" in kinds:
            if f"{name}.moving.png" not in pages[name].links:
                faults.append(f"no moving picture for {name}")
            elif os.path.isfile(moving):
                faults += [f"{name}.moving.png {fault}" for fault in apng_faults(moving)]
        if "before-after" in kinds:
            for part in ("before", "after"):
                if f"{name}.{part}.png" not in pages[name].links:
                    faults.append(f"no {part} picture for {name}")
            if not read_text(os.path.join(gallery, name + ".did.txt")):
                faults.append(f"nothing says what was done to {name} ({name}.did.txt)")
    for name, component, *_ in programs:
        if component == "console":
            if not os.path.isfile(os.path.join(gallery, name + ".txt")):
                faults.append(f"{name}.txt, what {name} prints, is missing")
        elif f"{name}.png" not in pages[name].links:
            faults.append(f"no picture for {name}")
    return faults


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--build", required=True)
    arguments.add_argument("--source", required=True)
    arguments.add_argument("--review-only", action="store_true", help="write the review page alone")
    arguments.add_argument("--without-tests", action="store_true",
                           help="write the pages from the repository alone, saying where a test run's pictures are missing")
    given = arguments.parse_args()
    build, source = os.path.abspath(given.build), os.path.abspath(given.source)
    review, changes = write_review(build, source)
    if changes:
        print(f"Review: {review} ({len(changes)} pictures differ from their references)")
    if given.review_only:
        return 0
    after_tests = not given.without_tests
    index, names, programs = write(build, source, after_tests)
    faults = check(index, names, programs, source, after_tests)
    if faults:
        print(f"The gallery {index} is incomplete:", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"Gallery: {index} and a page for each of its {len(names)} programs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
