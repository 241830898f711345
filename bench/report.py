#!/usr/bin/env python3
"""Markdown tables from the benchmark JSON (out/bench.json) and the peak-memory lines.

usage: report.py BENCH_JSON [MEMORY_JSON] [--machine TEXT]
"""
import json
import sys

SIZES = ["176x144", "640x480", "1280x720", "1920x1080"]
FRAME_API = [
    ("NV21/style_fixed", "NV21, style fixed"),
    ("NV21/style_cycling", "NV21, style cycling"),
    ("I420/style_fixed", "I420, style fixed"),
    ("I420/style_cycling", "I420, style cycling"),
]
# Stages in the frame API's order; the passes of the segmentation are inside CS_TrappedBallSegment.
STAGES = [
    ("CS_LoadStylizationModeldata", False),
    ("CS_LoadOneFrame", False),
    ("CS_PropagationLabel", False),
    ("CS_TrappedBallSegment", False),
    ("CS_GrowByColor", True),
    ("CS_SegmentFillball_r4", True),
    ("CS_SegmentFillball_r1", True),
    ("CS_GrowByColorFinal", True),
    ("CS_SegmentReIndex", True),
    ("CS_ComputeAveColor", False),
    ("CS_TransferColor", False),
    ("CS_LoadMeanColorData", False),
    ("CS_MagnifyData", False),
    ("CS_AdapativeEdge", False),
    ("CS_DataPrepare", False),
]
REFERENCE = "FrameApi/NV21/style_fixed"


def load_runs(path):
    """Run name (without /real_time) -> (ms per frame, MPix/s), the median over repetitions."""
    with open(path) as f:
        data = json.load(f)
    runs, singles = {}, {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            continue
        name = b["run_name"].removesuffix("/real_time")
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        value = (b["real_time"] * scale, b.get("MPix_per_s", 0.0))
        if b["run_type"] == "aggregate":
            if b["aggregate_name"] == "median":
                runs[name] = value
        else:
            singles.setdefault(name, []).append(value)
    for name, values in singles.items():
        if name not in runs:
            values.sort()
            runs[name] = values[len(values) // 2]
    return data["context"], runs


def ms(value):
    if value >= 100:
        return f"{value:.0f}"
    if value >= 10:
        return f"{value:.1f}"
    if value >= 1:
        return f"{value:.2f}"
    return f"{value:.3f}"


def header(first):
    sizes = " | ".join(s.replace("x", " × ") for s in SIZES)
    return f"| {first} | {sizes} |\n|---|" + "---:|" * len(SIZES)


def net_stage(runs, stage, size):
    run = runs.get(f"Stage/{stage}/{size}")
    if run is None:
        return None
    restore = runs.get(f"Restore/{stage}/{size}")
    return max(run[0] - (restore[0] if restore else 0.0), 0.0)


def frame_table(runs):
    lines = [header("ms per frame · MPix/s · × floor")]
    floor = {s: runs.get(f"Floor/CopyInOut/{s}") for s in SIZES}
    cells = [f"{ms(floor[s][0])} · {floor[s][1]:,.0f}" if floor[s] else "–" for s in SIZES]
    lines.append("| floor: copy in and out | " + " | ".join(cells) + " |")
    for key, label in FRAME_API:
        cells = []
        for s in SIZES:
            run = runs.get(f"FrameApi/{key}/{s}")
            if run is None:
                cells.append("–")
                continue
            ratio = f" · {run[0] / floor[s][0]:,.0f}×" if floor[s] else ""
            cells.append(f"{ms(run[0])} · {run[1]:,.1f}{ratio}")
        lines.append(f"| {label} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def stage_table(runs):
    lines = [header("stage: ms per frame (share of NV21, style fixed)")]
    totals = {s: 0.0 for s in SIZES if f"Stage/{STAGES[0][0]}/{s}" in runs}
    for stage, is_pass in STAGES:
        cells = []
        for s in SIZES:
            value = net_stage(runs, stage, s)
            reference = runs.get(f"{REFERENCE}/{s}")
            if value is None:
                cells.append("–")
                continue
            if not is_pass and s in totals:
                totals[s] += value
            share = f" ({100 * value / reference[0]:.0f} %)" if reference else ""
            cells.append(ms(value) + share)
        label = f"  ↳ {stage}" if is_pass else stage
        lines.append(f"| {label} | " + " | ".join(cells) + " |")
    cells = []
    for s in SIZES:
        if s not in totals:
            cells.append("–")
            continue
        reference = runs.get(f"{REFERENCE}/{s}")
        share = f" ({100 * totals[s] / reference[0]:.0f} %)" if reference else ""
        cells.append(ms(totals[s]) + share)
    lines.append("| sum of the stages | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def memory_table(path):
    with open(path) as f:
        rows = {(r["size"], r["format"]): r for r in json.load(f)}
    frames = next(iter(rows.values()))["frames"] if rows else 0
    lines = [header(f"peak memory after Init_Stylization and {frames} frames")]
    for fmt in ("nv21", "i420"):
        for key, label in [("peak_growth", "resident peak"), ("heap", "heap in use")]:
            cells = []
            for s in SIZES:
                r = rows.get((s, fmt))
                cells.append(f"{r[key + '_bytes'] / 2**20:.1f} MiB ({r[key + '_bytes_per_pixel']:.1f} B/px)"
                             if r else "–")
            lines.append(f"| {fmt.upper()}: {label} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main(argv):
    machine = None
    if "--machine" in argv:
        i = argv.index("--machine")
        machine = argv[i + 1]
        del argv[i:i + 2]
    context, runs = load_runs(argv[1])
    out = []
    if machine:
        out.append(machine + "\n")
    out.append(frame_table(runs))
    out.append("")
    out.append(stage_table(runs))
    if len(argv) > 2:
        out.append("")
        out.append(memory_table(argv[2]))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv)
