#!/usr/bin/env python3
"""Runs the target-graph cycle checker on small graphs with and without a
cycle, as the build's test does, and checks its verdict and what it names."""

import os
import subprocess
import sys
import tempfile
import unittest

kHere = os.path.dirname(os.path.abspath(__file__))
kChecker = os.path.join(kHere, "check_cycles.py")


def RunChecker(path):
    return subprocess.run([sys.executable, kChecker, path], capture_output=True,
                          text=True, timeout=60)


class CheckCycles(unittest.TestCase):
    def testAcyclicGraphPassesDespiteCycleAmongExternalLibraries(self):
        result = RunChecker(os.path.join(kHere, "fixtures", "acyclic.dot"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("5 targets, no cycles", result.stdout)

    def testCycleFailsNamingEveryTargetInIt(self):
        result = RunChecker(os.path.join(kHere, "fixtures", "cyclic.dot"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("cycle: qfcore -> qflayer -> qfcore", result.stderr)
        self.assertIn("targets in the cycle: qfcore, qflayer, qfsystem", result.stderr)
        for external in ("GTest::", "ZLIB::", "libz.so", "vnstdc", "qfcore_tests"):
            self.assertNotIn(external, result.stderr)

    def testTargetLinkingItselfIsACycle(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "self.dot")
            with open(path, "w", encoding="utf-8") as graph:
                graph.write('digraph "G" {\n'
                            '    "node0" [ label = "qfcore", shape = octagon ];\n'
                            '    "node0" -> "node0"  // qfcore -> qfcore\n}\n')
            result = RunChecker(path)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cycle: qfcore -> qfcore", result.stderr)

    def testGraphWithoutProjectTargetsOrMissingFileFails(self):
        # A graph that could not be read must never pass as free of cycles.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "empty.dot")
            with open(path, "w", encoding="utf-8") as graph:
                graph.write('digraph "G" {\n'
                            '    "node0" [ label = "ZLIB::ZLIB", shape = pentagon ];\n}\n')
            self.assertNotEqual(RunChecker(path).returncode, 0)
            self.assertNotEqual(RunChecker(os.path.join(folder, "absent.dot")).returncode, 0)


if __name__ == "__main__":
    unittest.main()
