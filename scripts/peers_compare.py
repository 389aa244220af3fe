#!/usr/bin/env python3
"""Compares the peer suites' runs in a results folder (see peers.sh): each piglit profile and
glmark2's validation, without the layer ("host") and with it ("layer"). Prints the figures and
every test that passes on the host and not through the layer; exits 1 if there is any.

Usage: peers_compare.py [--quick] [--retry WRAPPER] FOLDER
--retry: a piglit test lost through the layer is run again, up to three times, under WRAPPER
(the launcher, or "env VAR=..."): one that then passes is timing noise of a loaded machine
(the timer query tests), listed as such and not counted."""

import bz2
import json
import os
import re
import shlex
import subprocess
import sys


# Tests named per suite and direction; the rest are counted.
LISTED = 40


def piglit_tests(folder):
    path = os.path.join(folder, "results.json.bz2")
    if not os.path.exists(path):
        path = os.path.join(folder, "results.json")
        if not os.path.exists(path):
            return None
        opener = open
    else:
        opener = bz2.open
    with opener(path, "rt") as f:
        return json.load(f)["tests"]


def piglit_results(folder):
    tests = piglit_tests(folder)
    return None if tests is None else {name: test["result"] for name, test in tests.items()}


def passes_again(wrapper, command):
    """True when the piglit command passes in one of three more runs under `wrapper`."""
    for _ in range(3):
        try:
            run = subprocess.run(shlex.split(wrapper) + shlex.split(command), capture_output=True,
                                 text=True, timeout=120,
                                 cwd="/usr/lib/x86_64-linux-gnu/piglit")
        except subprocess.TimeoutExpired:
            continue
        if '"result": "pass"' in run.stdout:
            return True
    return False


def line_results(path, parse):
    """{name: result} from the lines `parse` reads a (name, result) from; None without a file."""
    if not os.path.exists(path):
        return None
    results = {}
    with open(path) as f:
        for line in f:
            found = parse(line)
            if found:
                results[found[0]] = found[1]
    return results


def glmark2_line(line):
    found = re.match(r"^\[(\S+)\] (.*): Validation: (\w+)", line)
    return (f"{found.group(1)} {found.group(2)}", found.group(3).lower()) if found else None


def glmark2_results(path):
    return line_results(path, glmark2_line)


def quick_line(line):
    name, _, result = line.rstrip("\n").rpartition(": ")
    return name, result


def quick_results(path):
    return line_results(path, quick_line)


def tally(results):
    counts = {}
    for result in results.values():
        counts[result] = counts.get(result, 0) + 1
    return ", ".join(f"{k} {v}" for k, v in sorted(counts.items()))


def main():
    arguments = sys.argv[1:]
    quick = "--quick" in arguments
    retry = arguments[arguments.index("--retry") + 1] if "--retry" in arguments else None
    out = arguments[-1]
    regressions = []
    if quick:
        suites = [("piglit quick subset", quick_results(os.path.join(out, "quick-host.txt")),
                   quick_results(os.path.join(out, "quick-layer.txt")), "pass"),
                  ("glmark2 quick scenes",
                   glmark2_results(os.path.join(out, "glmark2-quick-host.log")),
                   glmark2_results(os.path.join(out, "glmark2-quick-layer.log")), "success")]
    else:
        suites = [(f"piglit {p}", piglit_results(os.path.join(out, f"piglit-host-{p}")),
                   piglit_results(os.path.join(out, f"piglit-layer-{p}")), "pass")
                  for p in ("gl", "shader")]
        suites.append(("glmark2 --validate",
                       glmark2_results(os.path.join(out, "glmark2-host.log")),
                       glmark2_results(os.path.join(out, "glmark2-layer.log")), "success"))
    for title, host, layer, good in suites:
        if host is None or layer is None:
            continue
        print(f"{title}: {len(host)} tests")
        print(f"  without the layer: {tally(host)}")
        print(f"  with the layer:    {tally(layer)}")
        lost = sorted(n for n, r in host.items() if r == good and layer.get(n) != good)
        if retry and title.startswith("piglit") and not quick:
            tests = piglit_tests(os.path.join(out, "piglit-layer-" + title.split()[1]))
            noise = [n for n in lost if passes_again(retry, tests[n]["command"])]
            for name in noise:
                print(f"    noise {name}: {layer[name]} once, then passed when run again")
            lost = [n for n in lost if n not in noise]
        gained = sorted(n for n, r in layer.items() if r == good and host.get(n) != good)
        print(f"  pass without, not with: {len(lost)}; pass with, not without: {len(gained)}")
        shown = 0
        for name in lost:
            if shown < LISTED:
                print(f"    LOST {name}: {layer.get(name, 'missing')}")
            shown += 1
        if shown > LISTED:
            print(f"    ... and {shown - LISTED} more")
        for name in gained[:LISTED]:
            print(f"    gained {name}: was {host.get(name, 'missing')}")
        regressions += lost
    sys.exit(1 if regressions else 0)


if __name__ == "__main__":
    main()
