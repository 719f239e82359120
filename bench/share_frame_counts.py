#!/usr/bin/env python3
"""Rows of instruction counts for the frames of a share and of a save, from the dumps that
`glimmerbox_probe share-frames` makes under callgrind (--collect-atstart=no): the dearest frame
after the tap on Share or Save against the median frame at rest and against the dearest frame
after a plain tap, all of the same screen in the same run. Prints figure, value, budget and
verdict, tab-separated."""
import glob
import os
import statistics
import sys

counts = {}
for path in glob.glob(os.path.join(sys.argv[1], "cg.out.*")):
    name = total = None
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("desc: Trigger: Client Request: "):
                name = line.split(": ", 3)[-1].strip()
            elif line.startswith(("totals:", "summary:")):
                total = int(line.split()[1])
    if name and total is not None:
        counts[name] = total

for flow in ("share", "save"):
    def frames(kind):
        prefix = f"{flow} {kind} "
        return {int(k[len(prefix):]): v for k, v in counts.items() if k.startswith(prefix)}
    rest, tap, request = frames("rest"), frames("tap"), frames("request")
    if not rest or not tap or not request:
        print(f"frames of a {flow} on the person result, instructions\tno counts\t<= 1.5\tover")
        continue
    median = statistics.median(rest.values())
    worst = max(request, key=request.get)
    worst_tap = max(tap, key=tap.get)
    read = request.get(2, 0)
    figure = f"frames of a {flow} on the person result, instructions"
    print(f"{figure}, dearest / median at rest\t{request[worst] / median:.2f} ({request[worst] / 1e6:.1f} M in frame {worst} "
          f"after the tap against {median / 1e6:.1f} M; the read's frame 2: {read / median:.2f})\t<= 1.5\t"
          f"{'ok' if request[worst] <= 1.5 * median else 'over'}")
    print(f"{figure}, dearest / a plain tap's dearest\t{request[worst] / tap[worst_tap]:.2f} ({tap[worst_tap] / 1e6:.1f} M "
          f"in frame {worst_tap} of a tap on the play button)\t<= 1.5\t{'ok' if request[worst] <= 1.5 * tap[worst_tap] else 'over'}")
