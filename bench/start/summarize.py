#!/usr/bin/env python3
"""Prints the start-up figures of bench/start/run.sh: per side min / median / max,
and the per-round ratios of each client side against the minimal shell (goals) and
against the shell drawing on the CPU."""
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


SIDES = {
    "client": "client login",
    "signed": "client signed",
    "shell": "minimal shell",
    "shellcpu": "shell on CPU",
}
found = {side: runs(side) for side in SIDES}


def settled(r):
    # A page still changing late in the run cannot be told from one that has
    # settled: such a start (a machine too busy) does not count.
    return 0 < r["vc99_ms"] < 0.8 * r["t_mem_ms"]


print("start: " + ", ".join(f"{len(rs)} {SIDES[side]} runs" for side, rs in found.items()) + " (min median max)")
for side, rs in found.items():
    name = SIDES[side]
    print(f"start: {name:13s} window mapped, ms  {spread([r['first_change_ms'] for r in rs])}")
    print(f"start: {name:13s} page painted, ms   {spread([r['vc99_ms'] for r in rs])}")
    print(f"start: {name:13s} idle PSS, MiB      {spread([r['pss_kb'] / 1024 for r in rs], '%7.1f')}")
for side, rs in found.items():
    by = {}
    for r in rs:
        for proc in r["procs"]:
            by.setdefault(proc["comm"], []).append(proc["pss_kb"] / 1024)
    parts = ", ".join(f"{comm} {statistics.median(v):.1f}" for comm, v in sorted(by.items()))
    print(f"start: {SIDES[side]:13s} idle PSS by process, median MiB: {parts}")
for side in ("client", "signed"):
    spans = [r["vc99_ms"] - r["first_change_ms"] for r in found[side] if r["first_change_ms"] >= 0]
    print(f"start: {SIDES[side]:13s} window mapped -> painted, ms {spread(spans)}")

failed = False


def ratios(side, against, what, goal_painted, goal_pss):
    """Per-round ratios of one client side against one shell side; None goals are only shown."""
    global failed
    pairs = [(c, b) for c, b in zip(found[side], found[against]) if settled(c) and settled(b)]
    label = f"{SIDES[side]} / {SIDES[against]}"
    if not pairs:
        print(f"start: {label}: FAILED: no round where both painted")
        failed = True
        return
    left = min(len(found[side]), len(found[against])) - len(pairs)
    note = f"; {left} rounds left out: a side still changed in the last fifth of its run" if left else ""
    painted = [c["vc99_ms"] / b["vc99_ms"] for c, b in pairs]
    pss = [c["pss_kb"] / b["pss_kb"] for c, b in pairs if b["pss_kb"] > 0]
    goal = lambda g: f"; goal <= {g}" if g else ""
    print(
        f"start: {label}, {what} painted, per round: median {statistics.median(painted):.2f} "
        f"(min {min(painted):.2f}, max {max(painted):.2f}{goal(goal_painted)}){note}"
    )
    print(
        f"start: {label}, idle PSS, per round: median {statistics.median(pss):.3f} "
        f"(min {min(pss):.3f}, max {max(pss):.3f}{goal(goal_pss)})"
    )


# The goals are set against the shell as GTK and WebKit draw by default; the shell drawing on the
# CPU as the client does where GL is software only (GTK with cairo, WebKit's Skia on the CPU) is the
# like-for-like comparison.
ratios("client", "shell", "login page", GOAL_PAINTED, GOAL_PSS)
ratios("signed", "shell", "signed-in frame", GOAL_PAINTED, GOAL_PSS)
ratios("client", "shellcpu", "login page", None, None)
ratios("signed", "shellcpu", "signed-in frame", None, None)
# Another program holding the WebKit library shares its pages and lowers PSS.
foreign = sum(r.get("foreign_webkit", 0) > 0 for rs in found.values() for r in rs)
if foreign:
    print(f"start: note: in {foreign} runs other processes mapped the WebKit library at the sample")
if failed:
    sys.exit(1)
