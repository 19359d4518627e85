#!/usr/bin/env python3
"""Reads the target graph CMake writes with --graphviz and fails on any cycle
among the project's own targets, naming the targets of each cycle; libraries
from outside the project (imported targets, paths, link flags) are ignored."""

import re
import sys

# A node: "node3" [ label = "qfcore", shape = octagon ];
kNodePattern = re.compile(
    r'^\s*"(?P<id>[^"]+)"\s*\[\s*label\s*=\s*"(?P<label>(?:[^"\\]|\\.)*)"'
    r'(?:\s*,\s*shape\s*=\s*"?(?P<shape>\w+)"?)?')
# An edge: "node3" -> "node0" [ style = dotted ] // qfcore -> vnstdc
kEdgePattern = re.compile(r'^\s*"(?P<source>[^"]+)"\s*->\s*"(?P<target>[^"]+)"')
# CMake draws libraries that are no target of any project as this shape.
kUnknownLibraryShape = "septagon"


def IsProjectTarget(label, shape):
    """Imported targets have a namespace (ZLIB::ZLIB), plain libraries are
    paths, flags or bare names CMake knows no target for."""
    if "::" in label or "/" in label or label.startswith("-"):
        return False
    return shape != kUnknownLibraryShape


def ReadGraph(text):
    """Returns (labels, shapes, edges) keyed by node id; the legend's unquoted
    nodes never match, so they are left out."""
    labels, shapes, edges = {}, {}, {}
    for line in text.splitlines():
        edge = kEdgePattern.match(line)
        if edge:
            edges.setdefault(edge["source"], set()).add(edge["target"])
            continue
        node = kNodePattern.match(line)
        if node:
            labels[node["id"]] = node["label"].replace('\\"', '"')
            shapes[node["id"]] = node["shape"] or ""
    return labels, shapes, edges


def StronglyConnected(nodes, edges):
    """Tarjan's components, iterative so a long chain cannot overflow the stack."""
    index, low, onStack, stack, components = {}, {}, set(), [], []
    counter = 0
    for root in nodes:
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        onStack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    onStack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in onStack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    onStack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(component)
    return components


def CyclePath(component, edges):
    """One closed walk through a component, found by breadth-first search
    from its first member back to itself, for a readable message."""
    members = set(component)
    start = min(component)
    previous = {}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for child in sorted(edges.get(node, ())):
                if child not in members:
                    continue
                if child == start:
                    path = [start]
                    while node != start:
                        path.append(node)
                        node = previous[node]
                    path.append(start)
                    path.reverse()
                    return path
                if child not in previous:
                    previous[child] = node
                    following.append(child)
        frontier = following
    return [start, start]


def FindCycles(text):
    """Returns the number of project targets and, for each cycle, one closed
    walk and every target caught in it, by name."""
    labels, shapes, edges = ReadGraph(text)
    projectNodes = [n for n in labels if IsProjectTarget(labels[n], shapes[n])]
    nodes = sorted(set(labels) | set(edges) | {t for ts in edges.values() for t in ts})
    cycles = []
    for component in StronglyConnected(nodes, edges):
        looped = len(component) > 1 or component[0] in edges.get(component[0], ())
        if not looped or not any(n in projectNodes for n in component):
            continue
        cycles.append(([labels.get(n, n) for n in CyclePath(component, edges)],
                       sorted(labels.get(n, n) for n in component)))
    return len(projectNodes), cycles


def main(argv):
    if len(argv) != 2:
        print("usage: check_cycles.py GRAPHVIZ_FILE", file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as graphFile:
            text = graphFile.read()
    except OSError as error:
        print(f"target graph: cannot read {argv[1]}: {error.strerror}", file=sys.stderr)
        return 2
    targetCount, cycles = FindCycles(text)
    if targetCount == 0:
        # An empty or unreadable graph would otherwise pass as "no cycles".
        print(f"target graph: no project targets found in {argv[1]}", file=sys.stderr)
        return 1
    for walk, members in cycles:
        print("target graph: cycle: " + " -> ".join(walk)
              + " (targets in the cycle: " + ", ".join(members) + ")", file=sys.stderr)
    if cycles:
        print(f"target graph: {len(cycles)} cycle(s) among {targetCount} targets",
              file=sys.stderr)
        return 1
    print(f"target graph: {targetCount} targets, no cycles")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
