#!/usr/bin/env python3
"""Compares the peer suites' runs in a results folder (see peers.sh): each piglit profile and
glmark2's validation, without the layer ("host") and with it ("layer"). Prints the figures and
every test that passes on the host and not through the layer; exits 1 if there is any."""

import bz2
import json
import os
import re
import sys


# Tests named per suite and direction; the rest are counted.
LISTED = 40


def piglit_results(folder):
    path = os.path.join(folder, "results.json.bz2")
    if not os.path.exists(path):
        path = os.path.join(folder, "results.json")
        if not os.path.exists(path):
            return None
        opener = open
    else:
        opener = bz2.open
    with opener(path, "rt") as f:
        tests = json.load(f)["tests"]
    return {name: test["result"] for name, test in tests.items()}


def glmark2_results(path):
    if not os.path.exists(path):
        return None
    results = {}
    with open(path) as f:
        for line in f:
            found = re.match(r"^\[(\S+)\] (.*): Validation: (\w+)", line)
            if found:
                results[f"{found.group(1)} {found.group(2)}"] = found.group(3).lower()
    return results


def tally(results):
    counts = {}
    for result in results.values():
        counts[result] = counts.get(result, 0) + 1
    return ", ".join(f"{k} {v}" for k, v in sorted(counts.items()))


def main():
    out = sys.argv[1]
    regressions = []
    suites = [(f"piglit {p}", piglit_results(os.path.join(out, f"piglit-host-{p}")),
               piglit_results(os.path.join(out, f"piglit-layer-{p}")), "pass")
              for p in ("gl", "shader")]
    suites.append(("glmark2 --validate", glmark2_results(os.path.join(out, "glmark2-host.log")),
                   glmark2_results(os.path.join(out, "glmark2-layer.log")), "success"))
    for title, host, layer, good in suites:
        if host is None or layer is None:
            continue
        print(f"{title}: {len(host)} tests")
        print(f"  without the layer: {tally(host)}")
        print(f"  with the layer:    {tally(layer)}")
        lost = sorted(n for n, r in host.items() if r == good and layer.get(n) != good)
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
