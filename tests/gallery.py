#!/usr/bin/env python3
"""Writes the gallery, BUILD/gallery/index.html, and checks it.

Every program of the manifest (BUILD/programs.tsv, as the build read it)
gets an entry under its topic: its title, what it teaches, how to work it
and the data it reads (from its source's header comment), a link to its
source, and what the every-program test left of it in BUILD/gallery: the
picture of its window (NAME.png), or for a console program the first lines
it printed (NAME.txt).

After writing, the page is read back: an entry for every program, and every
picture and link leading to a file that is there. Anything missing is
listed on standard error and the exit status is 1.
"""

import argparse
import html
import html.parser
import os
import re
import sys

OUTPUT_LINES = 12  # of a console program's output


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


def entry(program, source_dir, gallery):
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
    else:
        out.append(f'<img src="{html.escape(name)}.png" alt="{html.escape(name)}">')
    out.append(f'<p class="teaches">{html.escape(teaches)}</p>')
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
p.teaches{margin:.4em 0}"""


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
        if tag == "a" and "href" in attrs and not attrs["href"].startswith("#"):
            self.links.append(attrs["href"])
        if tag == "div" and attrs.get("class") == "program":
            self.entries.append(attrs.get("id"))


def check(index, names, programs):
    """What is wrong with the written page, one line each."""
    gallery = os.path.dirname(index)
    page = Links()
    with open(index, encoding="utf-8") as f:
        page.feed(f.read())
    faults = [f"no entry for {name}" for name in names if name not in page.entries]
    faults += [f"{link} does not resolve" for link in page.links
               if not os.path.isfile(os.path.join(gallery, link))]
    for name, component, *_ in programs:
        if component == "console":
            if not os.path.isfile(os.path.join(gallery, name + ".txt")):
                faults.append(f"{name}.txt, what {name} prints, is missing")
        elif f"{name}.png" not in page.links:
            faults.append(f"no picture for {name}")
    return faults


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--build", required=True)
    arguments.add_argument("--source", required=True)
    given = arguments.parse_args()
    index, names, programs = write(os.path.abspath(given.build), os.path.abspath(given.source))
    faults = check(index, names, programs)
    if faults:
        print(f"The gallery {index} is incomplete:", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"Gallery: {index}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
