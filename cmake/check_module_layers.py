#!/usr/bin/env python3
"""Checks the module's folder layers: a folder includes only its own layer and the layers below
it, the platform only through its public headers, and never the platform's internals (gch::,
and the gch-prefixed functions of the host headers, which a real host does not offer), nor an
object past its open protocol (OdDbObjectId::rawObject, which a real drawing database does not
offer: objects are opened for read, write or notify). A folder kept in sub-folders holds its
sources only in them, and a sub-folder includes of its folder only itself and the sub-folders
before it.

usage: check_module_layers.py SOURCE_DIR LAYER... [--parts FOLDER=SUB,SUB...]... [--base FOLDER]...
                              [--stamp FILE]
A LAYER is one folder or several joined by '+' (folders that build on each other), bottom first;
--parts lists the sub-folders of a one-folder layer, bottom first. A --base folder is the first
of its layer and its base: the later folders of the layer build on it, and it includes none of
them.
Prints one line per fault and exits 1 when there is any."""

import os
import re
import sys

# The platform folders whose headers are the host's public interface.
PUBLIC_PLATFORM = {"ge", "rx", "db", "dxf", "gi", "host", "ui", "win", "sketchup"}
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inc")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
INTERNAL = re.compile(r"\bgch\s*::|\busing\s+namespace\s+gch\b")
HOST_ONLY = re.compile(r"\bgch[A-Z]\w*")
PAST_OPEN = re.compile(r"\brawObject\s*\(")


def strip_comments(text):
    """The text with comments and string literals blanked, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def part_of(rel, parts_of):
    """The sub-folder of a parted folder that rel lies in, or None for an unparted folder;
    "" when rel lies in a parted folder but in none of its sub-folders."""
    pieces = rel.replace(os.sep, "/").split("/")
    parts = parts_of.get(pieces[0])
    if parts is None:
        return None
    return pieces[1] if len(pieces) > 2 and pieces[1] in parts else ""


def faults_of_file(path, rel, own_layer, layer_of, parts_of, above_in_layer=()):
    faults = []
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    own_folder = rel.replace(os.sep, "/").split("/", 1)[0]
    own_part = part_of(rel, parts_of)
    if own_part == "":
        listed = ", ".join(parts_of[own_folder])
        faults.append(f"{rel}: lies outside the sub-folders of {own_folder}/ ({listed})")
    for number, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        system, target = m.group(1) == "<", m.group(2)
        if "/" not in target:
            continue  # beside the file, in its own folder, or a standard header
        folder = target.split("/", 1)[0]
        if folder in PUBLIC_PLATFORM or (system and folder not in layer_of):
            continue
        if folder not in layer_of:
            faults.append(f"{rel}:{number}: includes \"{target}\", which is no public header of the host")
        elif layer_of[folder] > own_layer:
            faults.append(f"{rel}:{number}: includes \"{target}\" of a later layer ({folder}/)")
        elif folder in above_in_layer:
            faults.append(f"{rel}:{number}: includes \"{target}\" of {folder}/, which builds on it")
        elif folder == own_folder and own_part:
            parts = parts_of[folder]
            part = part_of(target, parts_of)
            if not part:
                faults.append(f"{rel}:{number}: includes \"{target}\", which lies in no sub-folder of {folder}/")
            elif parts.index(part) > parts.index(own_part):
                faults.append(f"{rel}:{number}: includes \"{target}\" of a later sub-folder ({folder}/{part}/)")
    for number, line in enumerate(strip_comments(text).splitlines(), 1):
        if INTERNAL.search(line):
            faults.append(f"{rel}:{number}: uses the platform's internals (gch::)")
        for name in HOST_ONLY.findall(line):
            faults.append(f"{rel}:{number}: calls {name}, which a real host does not offer")
        if PAST_OPEN.search(line):
            faults.append(f"{rel}:{number}: reads an object past its open protocol (rawObject)")
    return faults


def check(source_dir, layers, parts_of, bases=()):
    layer_of = {}
    # For a base folder, the folders of its layer that build on it.
    above = {}
    faults = []
    for index, layer in enumerate(layers):
        folders = layer.split("+")
        for folder in folders:
            layer_of[folder] = index
        if folders[0] in bases:
            above[folders[0]] = set(folders[1:])
    for base in bases:
        if base not in above:
            faults.append(f"{base}/ is given as a base but is not the first folder of a layer")
    for folder in sorted(layer_of):
        root = os.path.join(source_dir, folder)
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, source_dir)
                faults += faults_of_file(path, rel, layer_of[folder], layer_of, parts_of, above.get(folder, ()))
    return faults


def main(argv):
    stamp = None
    if "--stamp" in argv:
        i = argv.index("--stamp")
        stamp = argv[i + 1]
        del argv[i : i + 2]
    parts_of = {}
    while "--parts" in argv:
        i = argv.index("--parts")
        folder, _, listed = argv[i + 1].partition("=")
        parts_of[folder] = [p for p in listed.split(",") if p]
        del argv[i : i + 2]
    bases = []
    while "--base" in argv:
        i = argv.index("--base")
        if i + 1 >= len(argv):
            print(__doc__, file=sys.stderr)
            return 2
        bases.append(argv[i + 1])
        del argv[i : i + 2]
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    faults = check(argv[1], argv[2:], parts_of, bases)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    if stamp:
        with open(stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
