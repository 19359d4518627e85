#!/usr/bin/env python3
"""Runs the include checker on small trees of its own, as the build's test
does: a graph, a list of every target's sources and the files they include,
and checks its verdict and what it names."""

import os
import subprocess
import sys
import tempfile
import unittest

kHere = os.path.dirname(os.path.abspath(__file__))
kChecker = os.path.join(kHere, "check_includes.py")

# Four libraries, a test program and a program of its own folder:
#   core <- base <- live, widgets <- core, live_tests -> live, fakes;
#   fakes -> base; headers is a target of headers only (its folder named).
kTargets = {
    "core": ("STATIC_LIBRARY", ["core/Core.cpp"]),
    "base": ("STATIC_LIBRARY", ["base/Base.cpp"]),
    "widgets": ("STATIC_LIBRARY", ["widgets/Menu.cpp"]),
    "live": ("STATIC_LIBRARY", ["live/Live.cpp"]),
    "fakes": ("STATIC_LIBRARY", ["tests/Fakes.cpp"]),
    "headers": ("INTERFACE_LIBRARY", []),
    "live_tests": ("EXECUTABLE", ["live/Live_test.cpp"]),
    "tool": ("EXECUTABLE", ["tool/main.cpp"]),
}
kLinks = [("base", "core"), ("live", "base"), ("widgets", "core"), ("live_tests", "live"),
          ("live_tests", "fakes"), ("fakes", "base"), ("headers", "core"), ("tool", "core")]
# The files of the tree, each with the headers it includes.
kFiles = {
    "core/Core.h": [], "core/Core.cpp": ["core/Core.h"],
    "base/Base.h": ["core/Core.h"], "base/Base.cpp": ["base/Base.h"],
    # A header of its own target only: no source of its name beside it.
    "base/Values.h": ["core/Core.h"],
    "widgets/Menu.h": [], "widgets/Menu.cpp": ["widgets/Menu.h"],
    "live/Live.h": ["base/Base.h", "base/Values.h"], "live/Live.cpp": ["live/Live.h"],
    "tests/Fakes.h": ["base/Base.h"], "tests/Fakes.cpp": ["tests/Fakes.h"],
    "headers/Shared.h": ["core/Core.h"],
    # Only the test includes it, so it is the test program's, fakes and all.
    "live/LiveTestSupport.h": ["tests/Fakes.h", "live/Live.h"],
    "live/Live_test.cpp": ["live/LiveTestSupport.h", "tests/Fakes.h"],
    "tool/ToolSupport.h": ["core/Core.h"], "tool/main.cpp": ["tool/ToolSupport.h"],
}


def WriteTree(folder, files, links, targets):
    with open(os.path.join(folder, "targets.dot"), "w", encoding="utf-8") as graph:
        graph.write('digraph "T" {\n')
        names = sorted(targets)
        for index, name in enumerate(names):
            graph.write(f'    "node{index}" [ label = "{name}", shape = octagon ];\n')
        for source, target in links:
            graph.write(f'    "node{names.index(source)}" -> "node{names.index(target)}"\n')
        graph.write("}\n")
    with open(os.path.join(folder, "sources.txt"), "w", encoding="utf-8") as sources:
        for name, (kind, files_of_target) in sorted(targets.items()):
            sources.write(f"target\t{name}\t{kind}\t{folder}\n")
            for path in files_of_target:
                sources.write(f"source\t{path}\n")
            if name == "headers":
                sources.write(f"headers\t{folder}/headers\n")
            sources.write(f"include\t{folder}\n")
    for path, includes in files.items():
        os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(folder, path), "w", encoding="utf-8") as source:
            source.write("// fixture\n#pragma once\n")
            source.writelines(f'#include "{include}"\n' for include in includes)
            source.write("#include <vector>\n")


def RunChecker(files=None, links=None, targets=None):
    with tempfile.TemporaryDirectory() as folder:
        WriteTree(folder, files or kFiles, links or kLinks, targets or kTargets)
        return subprocess.run([sys.executable, kChecker, os.path.join(folder, "targets.dot"),
                               os.path.join(folder, "sources.txt"), folder],
                              capture_output=True, text=True, timeout=60)


def With(path, *includes):
    files = dict(kFiles)
    files[path] = files.get(path, []) + list(includes)
    return files


class CheckIncludes(unittest.TestCase):
    def testIncludesWithinEachLinkClosurePass(self):
        # Through two links (live -> base -> core), a header of a test's own
        # fakes, a target's own header without a source, a program's own
        # folder and a target of headers only included by its link.
        files = With("live/Live.cpp", "core/Core.h", "headers/Shared.h")
        result = RunChecker(files, kLinks + [("live", "headers")])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("files include only headers of targets they link", result.stdout)

    def testIncludeOutsideTheClosureFailsNamingFileIncludeAndBothTargets(self):
        cases = [
            # A source of a lower target includes a header of a higher one.
            ("base/Base.cpp", "live/Live.h", 'base includes "live/Live.h" of live, which base does not link'),
            # A sibling that the source's target does not link.
            ("live/Live.cpp", "widgets/Menu.h", 'live includes "widgets/Menu.h" of widgets'),
            # Header-only: a header is checked against its own target.
            ("base/Values.h", "widgets/Menu.h", 'base includes "widgets/Menu.h" of widgets'),
            # A test support header is its test program's, which lacks widgets.
            ("live/LiveTestSupport.h", "widgets/Menu.h", 'live_tests includes "widgets/Menu.h" of widgets'),
            # A target of headers only, included by a target that does not link it.
            ("live/Live.cpp", "headers/Shared.h", 'live includes "headers/Shared.h" of headers'),
        ]
        for path, include, message in cases:
            with self.subTest(path=path, include=include):
                result = RunChecker(With(path, include))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{path}:", result.stderr)
                self.assertIn(message, result.stderr)
                self.assertIn("1 include(s) outside their target's link closure", result.stderr)

    def testTestSupportHeaderIsCheckedForEveryProgramThatIncludesIt(self):
        # A second test program that reaches the support header without
        # linking the fakes it includes.
        targets = dict(kTargets, other_tests=("EXECUTABLE", ["live/Other_test.cpp"]))
        result = RunChecker(With("live/Other_test.cpp", "live/LiveTestSupport.h"),
                            kLinks + [("other_tests", "live")], targets)
        self.assertEqual(result.returncode, 1)
        self.assertIn('live/LiveTestSupport.h:3: other_tests includes "tests/Fakes.h" of fakes', result.stderr)
        self.assertNotIn("live_tests includes", result.stderr)

    def testEmptyOrUnreadableListFails(self):
        with tempfile.TemporaryDirectory() as folder:
            WriteTree(folder, kFiles, kLinks, kTargets)
            graph, sources = os.path.join(folder, "targets.dot"), os.path.join(folder, "sources.txt")
            with open(sources, "w", encoding="utf-8") as empty:
                empty.write("")
            run = lambda *paths: subprocess.run([sys.executable, kChecker, *paths], capture_output=True,
                                                text=True, timeout=60)
            self.assertEqual(run(graph, sources, folder).returncode, 1)
            self.assertNotEqual(run(graph, os.path.join(folder, "absent.txt"), folder).returncode, 0)
            with open(sources, "w", encoding="utf-8") as damaged:
                damaged.write("source\tbefore/any/target.cpp\n")
            self.assertEqual(run(graph, sources, folder).returncode, 2)


if __name__ == "__main__":
    unittest.main()
