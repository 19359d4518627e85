#!/usr/bin/env python3
"""Fails when a file of the project includes (#include "...") a header of a
target outside its own target's link closure, naming the file, the include
and both targets. Every game target shares one include folder, so the
compiler lets any file include any header; the link graph is what says which
code a target may use, header-only code included.

Whose a file is:
- a source belongs to the targets that compile it (a test source to its test
  program, which may link more than the code it tests);
- a header belongs to the targets that compile the source of its name beside
  it (Name.h with Name.cpp); else to the target that names its folder as one
  of headers (ZT_HEADER_FOLDERS, for folders without sources of their own);
  else, when only test sources include it, to the test programs that do; else
  to the libraries that compile sources in its folder, or, in a folder of
  programs only, to those programs. A header of no target (shared helpers of
  the tools) is not checked.
A header's own includes are checked against the header's own targets.

The targets and their sources come from the file that
cmake/WriteTargetSources.cmake writes while the tree is configured; the link
closure from the graph CMake writes with --graphviz."""

import collections
import os
import re
import sys

import check_cycles

kIncludePattern = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
kTestSourcePattern = re.compile(r"_(test|fuzz|bench)\.(cpp|c)$")
kHeaderSuffixes = (".h", ".hpp", ".inl")
kSourceSuffixes = (".cpp", ".c", ".cc")
kLibraryTypes = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY",
                 "INTERFACE_LIBRARY"}


class Target:
    def __init__(self, name, kind, folder):
        self.m_Name = name
        self.m_Type = kind
        self.m_Folder = folder
        self.m_Sources = []
        self.m_HeaderFolders = []
        self.m_IncludeFolders = []


def ReadTargets(text):
    """Reads the lines `target NAME TYPE SOURCE_DIR`, then that target's
    `source PATH`, `headers FOLDER` and `include FOLDER` lines (tab
    separated); relative sources are relative to the target's folder."""
    targets, current = {}, None
    for number, line in enumerate(text.splitlines(), 1):
        fields = line.split("\t")
        if not line.strip():
            continue
        if fields[0] == "target" and len(fields) == 4:
            current = Target(fields[1], fields[2], os.path.normpath(fields[3]))
            targets[current.m_Name] = current
            continue
        if current is None or len(fields) != 2 or fields[0] not in ("source", "headers", "include"):
            raise ValueError(f"line {number}: cannot read {line!r}")
        path = fields[1]
        # Generated and generator-expression entries name no file of the tree.
        if path.startswith("$<"):
            continue
        path = os.path.normpath(os.path.join(current.m_Folder, path))
        {"source": current.m_Sources, "headers": current.m_HeaderFolders,
         "include": current.m_IncludeFolders}[fields[0]].append(path)
    return targets


def LinkClosures(graphText, names):
    """Each target's closure over the graph's link edges, itself included."""
    labels, _, edges = check_cycles.ReadGraph(graphText)
    nodesByLabel = {label: node for node, label in labels.items()}
    closures = {}
    for name in names:
        seen, stack = set(), [nodesByLabel[name]] if name in nodesByLabel else []
        while stack:
            node = stack.pop()
            if node in seen:
                continue
            seen.add(node)
            stack.extend(edges.get(node, ()))
        closures[name] = {labels.get(node, node) for node in seen} | {name}
    return closures


def IsHeader(path):
    return path.endswith(kHeaderSuffixes)


def IsTestSource(path):
    return bool(kTestSourcePattern.search(path))


class IncludeCheck:
    def __init__(self, targets, closures, root):
        self.m_Targets = targets
        self.m_Closures = closures
        self.m_Root = os.path.normpath(root)
        self.m_SourceTargets = collections.defaultdict(set)
        self.m_FolderLibraries = collections.defaultdict(set)
        self.m_FolderTargets = collections.defaultdict(set)
        self.m_HeaderFolders = collections.defaultdict(set)
        for target in targets.values():
            for source in target.m_Sources:
                self.m_SourceTargets[source].add(target.m_Name)
                folder = os.path.dirname(source)
                self.m_FolderTargets[folder].add(target.m_Name)
                if target.m_Type in kLibraryTypes and not IsTestSource(source):
                    self.m_FolderLibraries[folder].add(target.m_Name)
            for folder in target.m_HeaderFolders:
                self.m_HeaderFolders[folder].add(target.m_Name)
        # The folders an include is looked for in, after the includer's own.
        self.m_IncludeFolders = sorted({folder for target in targets.values()
                                        for folder in target.m_IncludeFolders if self.InTree(folder)})
        self.m_Includes = {}
        self.m_Includers = collections.defaultdict(set)
        self.m_Owners = {}

    def InTree(self, path):
        return path == self.m_Root or path.startswith(self.m_Root + os.sep)

    def Resolve(self, includer, name):
        """The files of the tree a quoted include can name: beside the
        includer, else every include folder that holds it."""
        beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
        if os.path.isfile(beside):
            return [beside]
        return [os.path.normpath(os.path.join(folder, name)) for folder in self.m_IncludeFolders
                if os.path.isfile(os.path.join(folder, name))]

    def ReadIncludes(self):
        """Every quoted include of the targets' sources and of the headers
        they reach, as (line, name, candidate files)."""
        pending = [source for source in self.m_SourceTargets if self.InTree(source)]
        while pending:
            path = pending.pop()
            if path in self.m_Includes:
                continue
            found = []
            try:
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = kIncludePattern.match(line)
                        if not match:
                            continue
                        files = [f for f in self.Resolve(path, match[1]) if IsHeader(f)]
                        if files:
                            found.append((number, match[1], files))
            except OSError:
                pass
            self.m_Includes[path] = found
            for _, _, files in found:
                for header in files:
                    self.m_Includers[header].add(path)
                    pending.append(header)

    def TestOnlyHeaders(self):
        """Headers that only test sources include, directly or through other
        such headers, with the test programs that reach them."""
        testOnly = set()
        changed = True
        while changed:
            changed = False
            for header, includers in self.m_Includers.items():
                if header in testOnly or self.StemTargets(header) or self.DeclaredTargets(header):
                    continue
                if all(IsTestSource(f) or f in testOnly for f in includers):
                    testOnly.add(header)
                    changed = True
        programs = {}
        for header in testOnly:
            seen, stack, reached = set(), [header], set()
            while stack:
                current = stack.pop()
                if current in seen:
                    continue
                seen.add(current)
                for includer in self.m_Includers[current]:
                    if IsTestSource(includer):
                        reached |= self.m_SourceTargets.get(includer, set())
                    elif includer in testOnly:
                        stack.append(includer)
            programs[header] = reached
        return programs

    def StemTargets(self, header):
        stem = os.path.splitext(header)[0]
        targets = set()
        for suffix in kSourceSuffixes:
            targets |= self.m_SourceTargets.get(stem + suffix, set())
        return targets

    def DeclaredTargets(self, header):
        return self.m_HeaderFolders.get(os.path.dirname(header), set())

    def FindOwners(self):
        """Each file's targets, and whether every one of them must reach what
        the file includes ("each") or one is enough ("any": a header of a
        folder shared by several libraries or programs)."""
        testOnly = self.TestOnlyHeaders()
        for path in self.m_Includes:
            if not IsHeader(path):
                owners, rule = self.m_SourceTargets.get(path, set()), "each"
            elif self.StemTargets(path):
                owners, rule = self.StemTargets(path), "each"
            elif self.DeclaredTargets(path):
                owners, rule = self.DeclaredTargets(path), "each"
            elif path in testOnly:
                owners, rule = testOnly[path], "each"
            else:
                folder = os.path.dirname(path)
                owners = self.m_FolderLibraries.get(folder) or self.m_FolderTargets.get(folder, set())
                rule = "each" if len(owners) == 1 else "any"
            self.m_Owners[path] = (owners, rule)

    def Violations(self):
        """(file, line, include, includer's target, header's targets), one
        for each target of the includer that cannot reach the header."""
        self.ReadIncludes()
        self.FindOwners()
        found = []
        for path, includes in sorted(self.m_Includes.items()):
            owners, rule = self.m_Owners[path]
            if not owners:
                continue
            groups = [[owner] for owner in sorted(owners)] if rule == "each" else [sorted(owners)]
            for number, name, files in includes:
                headerOwners = set()
                for header in files:
                    headerOwners |= self.m_Owners.get(header, (set(), ""))[0]
                if not headerOwners:
                    continue
                for group in groups:
                    reach = set().union(*(self.m_Closures.get(owner, {owner}) for owner in group))
                    if not headerOwners & reach:
                        found.append((os.path.relpath(path, self.m_Root), number, name, "/".join(group),
                                      sorted(headerOwners)))
        return found

    def CheckedFiles(self):
        return sum(1 for path in self.m_Includes if self.m_Owners[path][0])


def Check(graphText, sourcesText, root):
    targets = ReadTargets(sourcesText)
    check = IncludeCheck(targets, LinkClosures(graphText, targets), root)
    violations = check.Violations()
    return check.CheckedFiles(), violations


def main(argv):
    if len(argv) != 4:
        print("usage: check_includes.py GRAPHVIZ_FILE TARGET_SOURCES_FILE SOURCE_ROOT", file=sys.stderr)
        return 2
    texts = []
    for path in argv[1:3]:
        try:
            with open(path, encoding="utf-8") as inputFile:
                texts.append(inputFile.read())
        except OSError as error:
            print(f"target graph: cannot read {path}: {error.strerror}", file=sys.stderr)
            return 2
    try:
        fileCount, violations = Check(texts[0], texts[1], argv[3])
    except ValueError as error:
        print(f"target graph: {argv[2]}: {error}", file=sys.stderr)
        return 2
    if fileCount == 0:
        # An empty list of sources would otherwise pass as "no stray include".
        print(f"target graph: no source files of any target found in {argv[2]}", file=sys.stderr)
        return 1
    for path, number, name, target, headerTargets in violations:
        print(f"target graph: {path}:{number}: {target} includes \"{name}\" of "
              f"{', '.join(headerTargets)}, which {target} does not link", file=sys.stderr)
    if violations:
        print(f"target graph: {len(violations)} include(s) outside their target's link closure",
              file=sys.stderr)
        return 1
    print(f"target graph: {fileCount} files include only headers of targets they link")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
