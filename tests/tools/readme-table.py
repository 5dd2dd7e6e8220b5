#!/usr/bin/env python3
"""Writes README.md's table of programs from the manifest, or checks it.

The table lies between the two marker lines below in README.md: a heading
per topic (examples/topics.txt, in its order), then a row per program of
that topic (examples/programs.txt, in its order, as the build read it into
BUILD/programs.tsv and BUILD/topics.tsv): its name linked to its
source, the lesson it teaches, its kind of window, and a small picture that
is its reviewed reference itself (tests/references/NAME/start.png), so the
table holds no picture of its own to keep in step.

    readme-table.py --build B --source S           rewrite the table in S/README.md
    readme-table.py --build B --source S --check   exit 1, saying what differs, if
                                                   it is not what the manifest says
"""

import argparse
import difflib
import os
import sys

BEGIN = "<!-- The table of programs: written by ./suite readme from examples/programs.txt. -->"
END = "<!-- End of the table of programs. -->"

KINDS = {
    "render-area": "render area",
    "examiner-viewer": "examiner viewer",
    "console": "console, no window",
    "raw-window": "its own X window",
}


def read_table(path, columns):
    """A table the build wrote from the manifest: tab-separated, one line a row."""
    with open(path, encoding="utf-8") as f:
        table = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for fields in table:
        if len(fields) != columns:
            sys.exit(f"{path}: not {columns} columns: {fields}")
    return table


def table(build, source):
    topics = read_table(os.path.join(build, "topics.tsv"), 2)
    programs = read_table(os.path.join(build, "programs.tsv"), 7)
    lines = [BEGIN]
    for topic, heading in topics:
        members = [p for p in programs if p[6] == topic]
        if not members:
            continue
        lines += ["", f"### {heading}", "", "| Program | What it shows | Window | |", "|---|---|---|---|"]
        for name, component, _title, _data, _arguments, teaches, _topic in members:
            reference = f"tests/references/{name}/start.png"
            picture = (f'<img src="{reference}" width="100" alt="{name}">'
                       if os.path.isfile(os.path.join(source, reference)) else "")
            kind = KINDS.get(component, component)
            lines.append(f"| [{name}](examples/{name}/{name}.cpp) | {teaches} | {kind} | {picture} |")
    lines += ["", END]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder, with programs.tsv and topics.tsv")
    parser.add_argument("--source", required=True, help="the suite's source folder")
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()

    readme = os.path.join(args.source, "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read().split("\n")
    try:
        begin, end = text.index(BEGIN), text.index(END)
    except ValueError:
        sys.exit(f"{readme}: the marker lines of the table of programs are missing")
    wanted = table(args.build, args.source)
    if args.check:
        if text[begin:end + 1] != wanted:
            sys.stderr.write(f"{readme}: the table of programs is not what examples/programs.txt says; "
                             "./suite readme writes it:\n")
            sys.stderr.writelines(line + "\n" for line in difflib.unified_diff(
                text[begin:end + 1], wanted, "README.md", "from the manifest", lineterm=""))
            return 1
        return 0
    text[begin:end + 1] = wanted
    with open(readme, "w", encoding="utf-8") as f:
        f.write("\n".join(text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
