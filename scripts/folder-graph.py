#!/usr/bin/env python3
"""Prints the include graph between the folders of src/ and fails on a cycle
or on an include from a lower layer up into a higher one.

usage: scripts/folder-graph.py [--why] [CHECKOUT]

Each line "a -> b c" says that some file of src/a includes a header of src/b
and of src/c. Tests (*_test.cc, *_qtest.cc) are left out: a test may reach
across layers to check them together. The layers, top first, are those of
LAYERS; a folder may include only folders below it. Exits 1 when the graph
has a cycle or an upward include (each is printed, with the files that make
it), or when src/ has a folder that LAYERS does not place; 0 otherwise.
--why also lists, for each edge, the files that make it.
"""
import os
import re
import sys

# Top first; each folder includes only folders after it. report/ sits above
# run/ and below options/; geo/ (counties and stations) below lcd/.
LAYERS = ["app", "options", "report", "run", "lcd", "geo", "moves", "text", "platform"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = (".h", ".cc", ".cpp", ".hpp")


def is_test(name):
    return name.endswith(("_test.cc", "_qtest.cc"))


def read_graph(src):
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    edges = {f: {} for f in folders}  # folder -> {included folder: [files]}
    for folder in folders:
        for dirpath, _, names in os.walk(os.path.join(src, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS) or is_test(name):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    top = target.split("/")[0]
                    if top in edges and top != folder:
                        edges[folder].setdefault(top, []).append(os.path.relpath(path, src))
    return folders, edges


def cycles_of(folders, edges):
    """The strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in folders:
        if v not in index:
            visit(v)
    return found


def main(argv):
    why = "--why" in argv
    args = [a for a in argv if a != "--why"]
    checkout = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    folders, edges = read_graph(os.path.join(checkout, "src"))
    for f in folders:
        print("%-10s -> %s" % (f, " ".join(sorted(edges[f])) or "-"))
        if why:
            for target in sorted(edges[f]):
                print("    %s: %s" % (target, " ".join(sorted(set(edges[f][target])))))
    cycles = cycles_of(folders, edges)
    print("cycles: %s" % ("; ".join(" ".join(c) for c in cycles) if cycles else "none"))
    unplaced = [f for f in folders if f not in LAYERS]
    if unplaced:
        print("not in the layers: %s" % " ".join(unplaced))
    upward = []
    for f in folders:
        for target in sorted(edges[f]):
            if f in LAYERS and target in LAYERS and LAYERS.index(target) < LAYERS.index(f):
                upward.append("%s -> %s (%s)" % (f, target, " ".join(sorted(set(edges[f][target])))))
    print("upward: %s" % ("; ".join(upward) if upward else "none"))
    return 1 if cycles or upward or unplaced else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
