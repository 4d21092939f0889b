#!/usr/bin/env python3
"""Prints the start-up figures of bench/start/run.sh: per side min / median / max,
and the per-pair ratios client / minimal shell against the goals."""
import json
import statistics
import sys
from pathlib import Path

GOAL_PAINTED = 1.3
GOAL_PSS = 1.15

out = Path(sys.argv[1])


def runs(side):
    found = sorted(out.glob(f"{side}-*"), key=lambda p: int(p.name.split("-")[-1]))
    return [json.loads((p / "result.json").read_text()) for p in found]


def spread(values, fmt="%7.0f"):
    values = [v for v in values if v is not None and v >= 0]
    if not values:
        return "      -       -       -"
    return " ".join(fmt % v for v in (min(values), statistics.median(values), max(values)))


client, shell = runs("client"), runs("baseline")


def settled(r):
    # A page still changing late in the run cannot be told from one that has
    # settled: such a start (a machine too busy) does not count.
    return 0 < r["vc99_ms"] < 0.8 * r["t_mem_ms"]


pairs = [(c, b) for c, b in zip(client, shell) if settled(c) and settled(b)]
print(f"start: {len(client)} client runs, {len(shell)} minimal shell runs (min median max)")
for name, rs in (("client", client), ("minimal shell", shell)):
    print(f"start: {name:13s} window mapped, ms  {spread([r['first_change_ms'] for r in rs])}")
    print(f"start: {name:13s} page painted, ms   {spread([r['vc99_ms'] for r in rs])}")
    print(f"start: {name:13s} idle PSS, MiB      {spread([r['pss_kb'] / 1024 for r in rs], '%7.1f')}")
for name, rs in (("client", client), ("minimal shell", shell)):
    by = {}
    for r in rs:
        for proc in r["procs"]:
            by.setdefault(proc["comm"], []).append(proc["pss_kb"] / 1024)
    parts = ", ".join(f"{comm} {statistics.median(v):.1f}" for comm, v in sorted(by.items()))
    print(f"start: {name:13s} idle PSS by process, median MiB: {parts}")
if not pairs:
    print("start: FAILED: no pair where both sides painted")
    sys.exit(1)
if len(pairs) < len(client):
    print(f"start: {len(client) - len(pairs)} pairs left out: a side still changed in the last fifth of its run")
painted = [c["vc99_ms"] / b["vc99_ms"] for c, b in pairs]
pss = [c["pss_kb"] / b["pss_kb"] for c, b in pairs if b["pss_kb"] > 0]
mapped_to_painted = [r["vc99_ms"] - r["first_change_ms"] for r in client if r["first_change_ms"] >= 0]
print(f"start: client window mapped -> painted, ms {spread(mapped_to_painted)}")
print(
    f"start: login painted / minimal shell painted, per pair: median {statistics.median(painted):.2f} "
    f"(min {min(painted):.2f}, max {max(painted):.2f}; goal <= {GOAL_PAINTED})"
)
print(
    f"start: idle PSS client / minimal shell, per pair: median {statistics.median(pss):.3f} "
    f"(min {min(pss):.3f}, max {max(pss):.3f}; goal <= {GOAL_PSS})"
)
# Another program holding the WebKit library shares its pages and lowers PSS.
foreign = sum(r.get("foreign_webkit", 0) > 0 for r in client + shell)
if foreign:
    print(f"start: note: in {foreign} runs other processes mapped the WebKit library at the sample")
