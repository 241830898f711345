#!/usr/bin/env python3
"""Markdown tables from the benchmark JSON (out/bench.json) and the peak-memory lines.

usage: report.py BENCH_JSON [MEMORY_JSON] [--machine TEXT] [--context CONTEXT_JSON]
                 [--photo PHOTO_JSON] [--peer PEER_JSON]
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


def any_size_table(runs):
    """The picture a column and a row short of 1280 x 720 against 1280 x 720 itself."""
    grid = runs.get("AnySize/steady/1280x720")
    off = runs.get("AnySize/steady/1279x719")
    if grid is None or off is None:
        return None
    return "\n".join([
        "| steady video, 1 thread, NV21 in place | ms per frame |",
        "|---|---:|",
        f"| 1280 × 720 | {ms(grid[0])} |",
        f"| 1279 × 719, padded to 1280 × 720 and cropped | {ms(off[0])} ({off[0] / grid[0]:.2f}×) |",
    ])


def memory_table(path):
    with open(path) as f:
        rows = {(r["size"], r.get("scene", "steady")): r for r in json.load(f)}
    frames = next(iter(rows.values()))["frames"] if rows else 0
    lines = [header(f"memory of a context after {frames} frames")]
    for scene, what in (("steady", "a steady clip"), ("cut", "a run of cuts")):
        # The resident peak says little here: the clips scaled before the context leave freed pages
        # that its buffers take over.
        for key, label in [("heap", "heap in use")]:
            cells = []
            for s in SIZES:
                r = rows.get((s, scene))
                cells.append(f"{r[key + '_bytes'] / 2**20:.1f} MiB ({r[key + '_bytes_per_pixel']:.1f} B/px)"
                             if r else "–")
            lines.append(f"| {what}: {label} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else None


def context_table(path):
    _, runs = load_runs(path)
    lines = [header("ms per frame (× steady, × 1 thread)")]
    for scene in ("steady", "cut", "photo"):
        for threads in (1, 2, 4):
            cells = []
            for s in SIZES:
                run = runs.get(f"Context/{scene}/threads_{threads}/{s}")
                steady = runs.get(f"Context/steady/threads_{threads}/{s}")
                single = runs.get(f"Context/{scene}/threads_1/{s}")
                if run is None:
                    cells.append("–")
                    continue
                notes = []
                if scene != "steady" and steady:
                    notes.append(f"{run[0] / steady[0]:.1f}× steady")
                if threads > 1 and single:
                    notes.append(f"{single[0] / run[0]:.2f}× faster")
                cells.append(ms(run[0]) + (f" ({', '.join(notes)})" if notes else ""))
            label = {"steady": "steady video", "cut": "scene cuts", "photo": "photo after a reset"}[scene]
            lines.append(f"| {label}, {threads} thread{'s' if threads > 1 else ''} | " +
                         " | ".join(cells) + " |")
    return "\n".join(lines)


def rgb_table(path):
    """The RGB entry beside the I420 entry at 1280 x 720, same run."""
    _, runs = load_runs(path)
    size = "1280x720"
    lines = ["| 1280 × 720, ms per frame (× I420 entry) | I420 entry | RGB24 entry | RGBA entry |",
             "|---|---:|---:|---:|"]
    for threads in (1, 4):
        base = runs.get(f"Rgb/i420/threads_{threads}/{size}")
        cells = []
        for entry in ("i420", "rgb24", "rgba"):
            run = runs.get(f"Rgb/{entry}/threads_{threads}/{size}")
            if run is None:
                cells.append("–")
            elif entry == "i420" or base is None:
                cells.append(ms(run[0]))
            else:
                cells.append(f"{ms(run[0])} ({run[0] / base[0]:.2f}×)")
        lines.append(f"| {threads} thread{'s' if threads > 1 else ''} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def photo_table(path, context_path):
    with open(path) as f:
        rows = json.load(f)
    steady = load_runs(context_path)[1] if context_path else {}
    sizes = [s for s in SIZES if any(r["size"] == s for r in rows)]
    lines = ["| photo, first frame of a fresh process | " +
             " | ".join(s.replace("x", " × ") for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    for threads in (1, 2, 4):
        cells = []
        for s in sizes:
            value = median([r["frame_ms"][0] for r in rows if r["size"] == s and r["threads"] == threads])
            reference = steady.get(f"Context/steady/threads_{threads}/{s}")
            ratio = f" ({value / reference[0]:.1f}× steady)" if reference and value else ""
            cells.append((ms(value) + ratio) if value is not None else "–")
        lines.append(f"| {threads} thread{'s' if threads > 1 else ''} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def peer_table(path):
    with open(path) as f:
        rows = json.load(f)
    sizes = [s for s in SIZES if any(r["size"] == s for r in rows)]
    lines = ["| steady frames, same run | " + " | ".join(s.replace("x", " × ") for s in sizes) + " |",
             "|---|" + "---:|" * len(sizes)]
    peer = {s: median([1000 * r["seconds"] / r["frames"] for r in rows
                       if r["size"] == s and "peer" in r]) for s in sizes}
    lines.append("| ffmpeg + frei0r cartoon, 1 thread, with its RGB conversions | " +
                 " | ".join(ms(peer[s]) if peer[s] else "–" for s in sizes) + " |")
    for threads in (1, 4):
        cells = []
        for s in sizes:
            # Each run's median frame after the first few, then the median of the runs.
            ours = median([median(r["frame_ms"][4:]) for r in rows if r["size"] == s and
                           r.get("scene") == "steady" and r.get("threads") == threads])
            cells.append(f"{ms(ours)} ({peer[s] / ours:.1f}× faster)" if ours and peer[s] else "–")
        lines.append(f"| this library, {threads} thread{'s' if threads > 1 else ''} | " +
                     " | ".join(cells) + " |")
    return "\n".join(lines)


def take_option(argv, name):
    if name not in argv:
        return None
    i = argv.index(name)
    value = argv[i + 1]
    del argv[i:i + 2]
    return value


def main(argv):
    machine = take_option(argv, "--machine")
    context_path = take_option(argv, "--context")
    photo_path = take_option(argv, "--photo")
    peer_path = take_option(argv, "--peer")
    context, runs = load_runs(argv[1])
    out = []
    if machine:
        out.append(machine + "\n")
    out.append(frame_table(runs))
    out.append("")
    out.append(stage_table(runs))
    sizes = any_size_table(runs)
    if sizes:
        out.append("")
        out.append(sizes)
    if context_path:
        out.append("")
        out.append(context_table(context_path))
    if context_path:
        out.append("")
        out.append(rgb_table(context_path))
    if photo_path:
        out.append("")
        out.append(photo_table(photo_path, context_path))
    if peer_path:
        out.append("")
        out.append(peer_table(peer_path))
    if len(argv) > 2:
        out.append("")
        out.append(memory_table(argv[2]))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv)
