#!/usr/bin/env python3
"""Writes the gallery, BUILD/gallery/index.html, and checks it.

Every program of the manifest (BUILD/programs.tsv, as the build read it)
gets an entry under its topic: its title, what it teaches, how to work it
and the data it reads (from its source's header comment), a link to its
source, and what the every-program test left of it in BUILD/gallery: the
picture of its window (NAME.png), or for a console program the first lines
it printed (NAME.txt).

Beside the still, from the gallery-pictures test (its list of what to
expect is BUILD/gallery/motion.tsv): for a program that moves by itself a
moving picture, NAME.moving.png, an animated PNG whose first frame is also
the still that a browser without animation shows, with its caption
(NAME.moving.txt); for a program that answers input its picture before and
after its main interaction (NAME.before.png, NAME.after.png) with the line
saying what was done (NAME.did.txt) and what it printed for it, if that is
what it shows (NAME.printed.txt).

After writing, the page is read back: an entry for every program, and every
picture and link leading to a file that is there; and every program with a
window has its reviewed reference pictures, SOURCE/tests/references/NAME/
(start.png at least); every moving picture and before-and-after pair
the list names is there, and every moving picture is a whole animated PNG
of more than one frame that a browser plays (its chunks in order, their
CRCs right, the frames numbered in one sequence and inside the canvas, each
frame's pixels inflating to its size) and under MOVING_LIMIT bytes.
Anything missing is listed on standard error and the
exit status is 1.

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


def entry(program, source_dir, gallery, wanted=None):
    name, component, title, _data, _arguments, teaches, _topic = program
    source = os.path.join(source_dir, "examples", name, name + ".cpp")
    header = header_fields(source)
    out = [f'<div class="program" id="{html.escape(name)}">']
    out.append(f"<h3><code>{html.escape(name)}</code>")
    if title != "-":
        out.append(f" &ldquo;{html.escape(title)}&rdquo;")
    out.append("</h3>")
    if component == "console":
        out.append(f'<pre class="output">{console_output(name, gallery)}</pre>')
    elif os.path.isfile(os.path.join(gallery, name + ".moving.png")):
        # The moving picture where a browser plays animated PNGs, the still elsewhere.
        out.append(f'<picture><source srcset="{html.escape(name)}.moving.png" type="image/apng">'
                   f'<img src="{html.escape(name)}.png" alt="{html.escape(name)}"></picture>')
        caption = read_text(os.path.join(gallery, name + ".moving.txt"))
        out.append(f'<p class="moving">Moving: {html.escape(caption)}</p>')
    else:
        out.append(f'<img src="{html.escape(name)}.png" alt="{html.escape(name)}">')
    out.append(f'<p class="teaches">{html.escape(teaches)}</p>')
    if os.path.isfile(os.path.join(gallery, name + ".before.png")):
        out.append('<div class="interaction">'
                   f'<figure><img src="{html.escape(name)}.before.png" alt="before"><figcaption>before</figcaption></figure>'
                   f'<figure><img src="{html.escape(name)}.after.png" alt="after"><figcaption>after</figcaption></figure>'
                   f'<p class="did">{html.escape(read_text(os.path.join(gallery, name + ".did.txt")))}</p>')
        printed = read_text(os.path.join(gallery, name + ".printed.txt"))
        if printed:
            out.append(f'<pre class="printed">{html.escape(printed)}</pre>')
        out.append("</div>")
    out.append("<dl>")
    for label, key in (("How to work it", "Controls"), ("Data", "Data")):
        out.append(f"<dt>{label}</dt><dd>{html.escape(header.get(key, '(not said in the source)'))}</dd>")
    link = os.path.relpath(source, gallery)
    out.append(f'<dt>Source</dt><dd><a href="{html.escape(link)}">examples/{html.escape(name)}/{html.escape(name)}.cpp</a></dd>')
    out.append("</dl></div>")
    return "".join(out)


def console_output(name, gallery):
    path = os.path.join(gallery, name + ".txt")
    if not os.path.exists(path):
        return ""  # the check below reports it
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    if not lines:
        return "<i>(prints nothing)</i>"
    shown = "\n".join(html.escape(line) for line in lines[:OUTPUT_LINES])
    if len(lines) > OUTPUT_LINES:
        shown += f"\n<i>... {len(lines) - OUTPUT_LINES} more lines</i>"
    return shown


STYLE = """body{font-family:sans-serif;margin:2em;max-width:80em}
nav a{margin-right:1em}
div.program{display:inline-block;vertical-align:top;width:320px;margin:0 1.5em 2em 0}
img,pre.output{width:316px;border:1px solid #888}
img{background:#000}
pre.output{height:200px;overflow:auto;font-size:9pt;margin:0;padding:2px;background:#f4f4f4}
h3{font-size:11pt;margin:0 0 .3em}
dt{font-weight:bold;font-size:9pt;margin-top:.3em}
dd{margin-left:0;font-size:9pt}
p.teaches{margin:.4em 0}
p.moving{font-size:8pt;color:#555;margin:.2em 0}
div.interaction figure{display:inline-block;margin:.3em .3em 0 0;width:155px}
div.interaction img{width:151px}
div.interaction figcaption{font-size:8pt}
p.did{font-size:9pt;margin:.2em 0;font-style:italic}
pre.printed{font-size:7pt;white-space:pre-wrap;background:#f4f4f4;margin:0;padding:2px;max-height:8em;overflow:auto}"""


def write(build, source_dir):
    gallery = os.path.join(build, "gallery")
    os.makedirs(gallery, exist_ok=True)
    programs = read_table(os.path.join(build, "programs.tsv"), 7)
    topics = read_table(os.path.join(build, "topics.tsv"), 2)
    page = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Inventor examples</title>',
            f"<style>{STYLE}</style></head><body><h1>Inventor examples</h1>",
            "<p>Every program of the suite, by topic, as its test saw it last. "
            "Start one with <code>./suite run NAME</code>; run one topic's tests "
            "with <code>ctest -L TOPIC</code> in the build folder.</p><nav>"]
    page += [f'<a href="#{t}">{html.escape(h)}</a>' for t, h in topics if any(p[6] == t for p in programs)]
    page.append("</nav>")
    for topic, heading in topics:
        members = [p for p in programs if p[6] == topic]
        if not members:
            continue
        page.append(f'<h2 id="{topic}">{html.escape(heading)} <small>(ctest -L {topic})</small></h2>')
        page += [entry(p, source_dir, gallery) for p in members]
    page.append("</body></html>")
    index = os.path.join(gallery, "index.html")
    with open(index, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")
    return index, [p[0] for p in programs], programs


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
        if tag == "a" and "href" in attrs and not attrs["href"].startswith("#"):
            self.links.append(attrs["href"])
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


def check(index, names, programs, source_dir):
    """What is wrong with the written page, one line each."""
    gallery = os.path.dirname(index)
    page = Links()
    with open(index, encoding="utf-8") as f:
        page.feed(f.read())
    faults = [f"no entry for {name}" for name in names if name not in page.entries]
    faults += [f"{link} does not resolve" for link in page.links
               if not os.path.isfile(os.path.join(gallery, link))]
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
            if f"{name}.moving.png" not in page.links:
                faults.append(f"no moving picture for {name}")
            elif os.path.isfile(moving):
                faults += [f"{name}.moving.png {fault}" for fault in apng_faults(moving)]
        if "before-after" in kinds:
            for part in ("before", "after"):
                if f"{name}.{part}.png" not in page.links:
                    faults.append(f"no {part} picture for {name}")
            if not read_text(os.path.join(gallery, name + ".did.txt")):
                faults.append(f"nothing says what was done to {name} ({name}.did.txt)")
    for name, component, *_ in programs:
        if component == "console":
            if not os.path.isfile(os.path.join(gallery, name + ".txt")):
                faults.append(f"{name}.txt, what {name} prints, is missing")
        else:
            if f"{name}.png" not in page.links:
                faults.append(f"no picture for {name}")
            if not os.path.isfile(os.path.join(source_dir, "tests", "references", name, "start.png")):
                faults.append(f"{name} has no reference pictures (tests/references/{name}/start.png): "
                              f"./suite references {name}")
    return faults


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--build", required=True)
    arguments.add_argument("--source", required=True)
    arguments.add_argument("--review-only", action="store_true", help="write the review page alone")
    given = arguments.parse_args()
    review, changes = write_review(os.path.abspath(given.build), os.path.abspath(given.source))
    if changes:
        print(f"Review: {review} ({len(changes)} pictures differ from their references)")
    if given.review_only:
        return 0
    index, names, programs = write(os.path.abspath(given.build), os.path.abspath(given.source))
    faults = check(index, names, programs, os.path.abspath(given.source))
    if faults:
        print(f"The gallery {index} is incomplete:", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"Gallery: {index}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
