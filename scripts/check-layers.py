#!/usr/bin/env python3
"""Checks that every folder of a program's source tree (vandu-fenx/src or
vandu-cli/src) includes only from itself and from the folders below it in
that program's layers, so that each arrow points down.

Folders on one line are peers: they may use the layers below them but not
each other. Exit status 1 lists every include that points up or sideways.

With --layers first, prints the tree's layers instead, bottom first, one row
a line with peers separated by spaces: the build makes a library of each
folder and links it to the row below, so that the linker holds the same
arrows."""
import os
import re
import sys

FENX_LAYERS = [
    ["util"],
    ["platform"],
    ["json"],
    ["tokenizer"],
    ["record"],
    ["taxonomy"],
    ["extraction"],
    ["image"],
    ["models"],
    ["stage_a"],
    ["tags"],
    ["stage_b/text", "stage_b/image", "stage_b/ocr", "stage_b/labeler"],
    ["pipeline"],
    ["evaluation"],
    ["bin"],
]
VANDU_LAYERS = [
    ["util"],
    ["platform"],
    ["vault"],
    ["app"],
    ["cli"],
    ["commands"],
    ["main"],
]
# Each program's tree is known by the folder that holds its src.
PROGRAM_LAYERS = {"vandu-fenx": FENX_LAYERS, "vandu-cli": VANDU_LAYERS}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main():
    arguments = sys.argv[1:]
    list_layers = arguments[:1] == ["--layers"]
    if list_layers:
        arguments = arguments[1:]
    src = arguments[0] if arguments else os.path.join(os.path.dirname(__file__), "..", "vandu-fenx", "src")
    program = os.path.basename(os.path.dirname(os.path.abspath(src)))
    if program not in PROGRAM_LAYERS:
        print(f"{src}: not the source tree of a known program ({', '.join(PROGRAM_LAYERS)})")
        return 2
    if list_layers:
        for row in PROGRAM_LAYERS[program]:
            print(" ".join(row))
        return 0
    level_of = {folder: level for level, row in enumerate(PROGRAM_LAYERS[program]) for folder in row}
    problems = []
    for directory, _, names in os.walk(src):
        folder = os.path.relpath(directory, src)
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".in")):
                continue
            path = os.path.join(directory, name)
            if folder not in level_of:
                problems.append(f"{os.path.relpath(path, src)}: folder '{folder}' is in no layer")
                continue
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                target = os.path.normpath(os.path.join(folder, included))
                if not os.path.exists(os.path.join(src, target)):
                    target = included
                if not os.path.exists(os.path.join(src, target)):
                    continue  # a system or test-support header
                target_folder = os.path.dirname(target)
                if target_folder == folder:
                    continue
                if target_folder not in level_of:
                    problems.append(f"{os.path.relpath(path, src)}: includes '{included}' from a folder in no layer")
                elif level_of[target_folder] >= level_of[folder]:
                    problems.append(f"{os.path.relpath(path, src)}: '{folder}' includes '{included}' from '{target_folder}', which is not below it")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layers: every include of {src} points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
