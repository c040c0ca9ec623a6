#!/usr/bin/python3
"""One plain-text summary of a benchmark run made by ./dev bench.

    summary.py RESULTS_DIR OUTPUT_FILE

RESULTS_DIR holds, per benchmark program NAME, NAME.json (Google Benchmark's --benchmark_out),
NAME.log (what the program printed) and NAME.rc (its exit status), and run.env (the machine's
load before and after, start and end of the run, QUICK). The summary puts ours and the peer side
by side, derives growth factors and ratios, and repeats each program's own check of its results.
Exit status 1 when a check failed (a program's error, a row skipped with an error, a count that
differs) or a program's results are missing; the targets are reported, not enforced.
Standard library only: it runs under Debian's /usr/bin/python3.
"""
import json
import os
import platform
import re
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# Programs in the order of the summary; ./dev bench runs the same list.
PROGRAMS = ["wall_bench", "dxf_bench", "geom_bench", "entity_index_bench", "hatch_bench",
            "print_scale_bench", "parobj_regen_bench", "rooms_bench", "section_bench", "audit_bench", "ifc_bench",
            "pov_scene_bench", "vrml_bench", "terrain_bench", "thermal_bench", "hpgl_bench"]


class Run:
    """One program's rows by run name (the median of repetitions when there are some)."""

    def __init__(self, directory, name):
        self.name = name
        self.rows = {}
        self.errors = []
        self.logs = []
        self.rcs = []
        self.context = {}
        # NAME.* besides NAME: the program's families run one per process.
        parts = sorted({f.rsplit(".", 1)[0] for f in os.listdir(directory) if f.endswith((".json", ".log", ".rc"))})
        parts = [p for p in parts if p == name or p.startswith(name + ".")]
        self.ran = bool(parts)
        self.present = False
        for part in parts:
            self.read_part(directory, part)
        self.log = "\n".join(self.logs)

    def read_part(self, directory, part):
        log = os.path.join(directory, part + ".log")
        rc = os.path.join(directory, part + ".rc")
        path = os.path.join(directory, part + ".json")
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                self.logs.append(f.read())
        if os.path.exists(rc):
            with open(rc) as f:
                text = f.read().strip()
            self.rcs.append((part, int(text) if text.lstrip("-").isdigit() else -1))
        if not os.path.exists(path):
            self.errors.append("%s: no results (see %s.log)" % (part, part))
            return
        try:
            with open(path) as f:
                data = json.load(f)
        except ValueError as e:
            self.errors.append("%s.json unreadable (%s): see %s.log" % (part, e, part))
            return
        self.present = True
        self.context = self.context or data.get("context", {})
        for b in data.get("benchmarks", []):
            key = re.sub(r"/repeats:\d+", "", b.get("run_name", b["name"]))
            if b.get("error_occurred"):
                self.errors.append("%s: %s" % (b["name"], b.get("error_message", "error")))
            kind = b.get("run_type", "iteration")
            if kind == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
            elif key in self.rows:
                continue  # repetitions shown one by one: the first stands for them
            self.rows[key] = b

    def get(self, pattern):
        """Rows whose run name matches pattern (a regular expression from its start)."""
        rx = re.compile(pattern)
        return {k: v for k, v in self.rows.items() if rx.match(k)}

    def row(self, key):
        return self.rows.get(key)


def seconds(row):
    if row is None or row.get("error_occurred"):
        return None
    return row["real_time"] * UNIT_SECONDS[row.get("time_unit", "ns")]


def fmt_time(s):
    if s is None:
        return "-"
    if s >= 1:
        return "%.2f s" % s
    if s >= 1e-3:
        return "%.2f ms" % (s * 1e3)
    return "%.1f us" % (s * 1e6)


def fmt_ratio(a, b):
    if a is None or b is None or b == 0:
        return "-"
    return "%.2fx" % (a / b)


def fmt_num(v, digits=3):
    if v is None:
        return "-"
    if abs(v) >= 1000 or float(v).is_integer():
        return "%d" % round(v)
    return "%.*g" % (digits, v)


def series(run, name, sizes):
    """(n, row, seconds, growth from the size before) for the sizes that ran."""
    prev = None
    for n in sizes:
        b = run.row(name % n)
        t = seconds(b)
        if b is not None:
            yield n, b, t, fmt_ratio(t, prev) if prev else "-"
        prev = t


def table(out, header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    line = lambda r: "  " + "  ".join(str(c).rjust(w) if i else str(c).ljust(w)
                                      for i, (c, w) in enumerate(zip(r, widths)))
    out.append(line(header))
    for r in rows:
        out.append(line(r))


def counter(row, name):
    if row is None or name not in row:
        return None
    return row[name]


class Summary:
    def __init__(self, directory):
        self.directory = directory
        self.out = []
        self.failures = []
        self.runs = {p: Run(directory, p) for p in PROGRAMS}

    def fail(self, text):
        self.failures.append(text)

    def checked(self, what, got, expected):
        """"ok", or "DIFFERS" with the failure noted."""
        if got == expected:
            return "ok"
        self.fail("%s %s, %s expected" % (what, fmt_num(got), fmt_num(expected)))
        return "DIFFERS"

    def section(self, title):
        self.out.append("")
        self.out.append(title)
        self.out.append("-" * len(title))

    def program(self, name):
        """The program's run, its failures noted; None when it left nothing to summarise."""
        r = self.runs[name]
        if not r.ran:
            self.out.append("  not run")
            self.fail("%s: not run" % name)
            return None
        for e in r.errors:
            self.fail(e)
        for part, rc in r.rcs:
            if rc != 0:
                self.fail("%s exited with status %d (see %s.log)" % (part, rc, part))
                self.out.append("  %s exited with status %d: see %s" %
                                (part, rc, os.path.join(self.directory, part + ".log")))
        if not r.present:
            return None
        if not r.rows:
            self.out.append("  no rows")
            return None
        return r

    # ------------------------------------------------------------------ walls
    def walls(self):
        self.section("wall_bench: MUROD through the command loop")
        r = self.program("wall_bench")
        if not r:
            return
        rows = []
        for n, b, t, growth in series(r, "BM_MurodGrid/%d/iterations:1", (100, 1000, 10000)):
            faces = counter(b, "faces")
            per = counter(b, "us_per_wall")
            rows.append([n, fmt_time(t), fmt_time(per * 1e-6 if per is not None else None), growth, fmt_num(faces),
                         self.checked("wall_bench grid of %d: faces drawn" % n, faces, 2 * n)])
        if rows:
            self.out.append("grids of separate walls (target: growth under 12x for 10x the walls)")
            table(self.out, ["walls", "time", "per wall", "growth", "faces", "check 2/wall"], rows)
        rows = []
        empty = seconds(r.row("BM_MurodInDrawing/0/iterations:20"))
        for n, b, t, growth in series(r, "BM_MurodInDrawing/%d/iterations:20", (0, 100000, 1000000)):
            faces = counter(b, "faces")
            # 20 two-segment walls, the first one (with the index brought up to date) among them,
            # two faces per segment.
            expected = 4 * b.get("iterations", 20)
            above = "%.2f ms" % ((t - empty) * 1e3) if empty is not None and n else "-"
            first = counter(b, "first_ms")
            rows.append([n, fmt_time(t), "-" if first is None else "%.1f ms" % first, above, growth, fmt_num(faces),
                         self.checked("wall_bench one MUROD in %d: faces drawn" % n, faces, expected)])
        if rows:
            self.out.append("one two-segment MUROD in a drawing of n other entities, the first after opening (which "
                            "brings the entity index up to date) among the timed ones (target: under 10 ms above "
                            "the empty drawing at 10^6)")
            table(self.out, ["entities", "per MUROD", "first", "above empty", "growth", "faces", "check"], rows)

    # ------------------------------------------------------------------ DXF
    def dxf(self):
        self.section("dxf_bench: DXF read and write, ours beside dxflib and ezdxf (MB/s of the bytes each side "
                     "read or wrote)")
        r = self.program("dxf_bench")
        if not r:
            return

        def rate(key):
            b = r.row(key)
            if b is None or b.get("error_occurred") or "bytes_per_second" not in b:
                return None
            return b["bytes_per_second"] / 1e6

        def cell(v):
            return "-" if v is None else "%.1f" % v

        rows = []
        for kind in ("lines", "xlines", "mixed"):
            for n in (100000, 1000000):
                for op, source in (("read", "Platform"), ("read", "EzdxfFile"), ("write", "")):
                    suffix = "EzdxfFile" if source == "EzdxfFile" else ""
                    keys = ["%sPlatform%s/%s/%d" % (op, suffix, kind, n), "%sDxflib%s/%s/%d" % (op, suffix, kind, n),
                            "ezdxfPeer/%s_%s/%d/iterations:1/manual_time" % (op, kind, n)]
                    if suffix:
                        keys[2] = None  # ezdxf reading its own file: not measured
                    if op == "write":
                        keys.append("writeDxflibStream/%s/%d" % (kind, n))
                    ours, dxflib = rate(keys[0]), rate(keys[1])
                    ezdxf = rate(keys[2]) if keys[2] else None
                    own = rate(keys[3]) if len(keys) > 3 else None
                    if ours is None and dxflib is None and ezdxf is None:
                        continue
                    bad = [k for k in keys if k and r.row(k) is not None and r.row(k).get("error_occurred")]
                    what = "%s %s %d%s" % (op, kind, n, " (file by ezdxf)" if suffix else "")
                    rows.append([what, cell(ours), cell(dxflib), "-" if op == "read" else cell(own), cell(ezdxf),
                                 fmt_ratio(ours, dxflib), fmt_ratio(ours, ezdxf), "DIFFERS" if bad else "ok"])
        if rows:
            self.out.append("check: entity count and coordinate sum of model space, every side (a written file "
                            "read back); target: reading at least 300 MB/s. Reads of the platform's files and of "
                            "the same drawings as ezdxf writes them. dxflib's writes: its formatting through a "
                            "buffered stream of this benchmark (dxflib), and its own stream, which flushes after "
                            "every value (dxflib own)")
            table(self.out, ["case", "ours", "dxflib", "dxflib own", "ezdxf", "ours/dxflib", "ours/ezdxf", "check"],
                  rows)
        rows = []
        for what, fast, general in (("code lines", "filerGroups/padded_fast", "filerGroups/unpadded_general"),
                                    ("decimals", "filerNumbers/plain_fast", "filerNumbers/signed_general")):
            f, g = seconds(r.row(fast)), seconds(r.row(general))
            if f is None and g is None:
                continue
            rows.append([what, fmt_time(f), fmt_time(g), fmt_ratio(g, f)])
        if rows:
            self.out.append("the text filer's fast paths beside the general parse of the same groups, in the same run "
                            "(time to split a text of 1.3 million groups; its 800000 decimals read too in the second "
                            "row)")
            table(self.out, ["groups", "fast path", "general parse", "gain"], rows)
        rows = []
        for kind in ("xlines", "lines"):
            b = r.row("readMemory/%s/1000000/iterations:1" % kind)
            if b is None:
                continue
            rows.append(["read %s 1000000" % kind, fmt_num(counter(b, "db_MB")), fmt_num(counter(b, "peak_MB")),
                         "%.2f" % counter(b, "peak/db"), fmt_num(counter(b, "bytes/entity"))])
        if rows:
            self.out.append("memory of a read (target: peak at most 1.2 times the database's own)")
            table(self.out, ["case", "db MB", "peak MB", "peak/db", "bytes/entity"], rows)

    # ------------------------------------------------------------------ geometry
    def geometry(self):
        self.section("geom_bench: triangulation (ours, earcut, CGAL CDT, GEOS CDT) and polygon intersection "
                     "(ours, GEOS)")
        r = self.program("geom_bench")
        # Its check of the sides runs before any benchmark, and stops the program when it fails.
        if self.runs["geom_bench"].ran and "check: every side agrees" not in self.runs["geom_bench"].log:
            self.fail("geom_bench: its check of the sides did not pass (see geom_bench.log)")
        if not r:
            return
        cases = []
        for key in r.rows:
            m = re.match(r"BM_Triangulate/(\d+)/(\d+)$", key)
            if m:
                cases.append((int(m.group(1)), int(m.group(2))))
        rows = []
        for n, h in sorted(cases):
            ours = r.row("BM_Triangulate/%d/%d" % (n, h))
            ear = r.row("BM_Earcut/%d/%d/iterations:1/manual_time" % (n, h))
            cgal = r.row("BM_CgalTriangulate/%d/%d" % (n, h))
            geos = r.row("BM_GeosTriangulate/%d/%d" % (n, h))
            faces = [counter(x, "faces") for x in (ours, ear, cgal, geos) if x is not None]
            same = all(f == faces[0] for f in faces)
            if not same:
                self.fail("geom_bench triangulation %d/%d: triangle counts %s" % (n, h, faces))
            rows.append(["%d/%d" % (n, h), fmt_time(seconds(ours)), fmt_time(seconds(ear)), fmt_time(seconds(cgal)),
                         fmt_time(seconds(geos)), fmt_ratio(seconds(ours), seconds(ear)),
                         fmt_ratio(seconds(ours), seconds(cgal)), fmt_num(counter(ours, "faces")),
                         "ok" if same else "DIFFERS"])
        if rows:
            self.out.append("triangulation, N vertices / H holes (target: no slower than earcut at 10^4, faster "
                            "at 10^5)")
            table(self.out, ["N/H", "ours", "earcut", "CGAL", "GEOS", "ours/earcut", "ours/CGAL", "triangles",
                             "same count"], rows)
        rows = []
        cases = []
        for key in r.rows:
            m = re.match(r"BM_Intersect/(\d+)/(\d+)$", key)
            if m:
                cases.append((int(m.group(2)), int(m.group(1))))
        for family, n in sorted(cases):
            ours = r.row("BM_Intersect/%d/%d" % (n, family))
            geos = r.row("BM_GeosIntersect/%d/%d" % (n, family))
            po, pg = counter(ours, "pieces"), counter(geos, "pieces")
            per = lambda row, p: fmt_time(seconds(row) / p) if row is not None and p else "-"
            rows.append(["%d/%d" % (n, family), fmt_time(seconds(ours)), fmt_time(seconds(geos)),
                         fmt_ratio(seconds(ours), seconds(geos)), fmt_num(po), fmt_num(pg), per(ours, po),
                         per(geos, pg)])
        if rows:
            self.out.append("polygon intersection, N vertices / family (pieces compared one by one in the check "
                            "below)")
            table(self.out, ["N/family", "ours", "GEOS", "ours/GEOS", "pieces", "GEOS pieces", "ours/piece",
                             "GEOS/piece"], rows)
        # The program's own check table, as it printed it.
        check, inside = [], False
        for l in r.log.splitlines():
            inside = inside or l.startswith("triangulation (")
            if inside:
                check.append(l)
            if l.startswith("check:"):
                break
        if check:
            self.out.append("the program's check of every side (count, area, pieces):")
            self.out.extend("  " + l for l in check)

    # ------------------------------------------------------------------ the others
    def rows_of(self, name, title, counters=(), note=None):
        self.section(title)
        r = self.program(name)
        if not r:
            return None
        if note:
            self.out.append(note)
        rows = []
        for key, b in r.rows.items():
            if b.get("aggregate_name") in ("BigO", "RMS"):
                continue
            rows.append([key, fmt_time(seconds(b)) if not b.get("error_occurred") else "ERROR"] +
                        [(fmt_time if c.startswith("us_per_") else fmt_num)(counter(b, c)) for c in counters])
        # A rate inverted holds seconds per item, whatever its name says.
        table(self.out, ["row", "time"] + [c.replace("us_per_", "per ") for c in counters], rows)
        return r

    def entity_index(self):
        r = self.rows_of("entity_index_bench", "entity_index_bench: one block changed, then one crossing "
                         "selection (check: the crossing takes X alone)")
        if not r:
            return
        for nest in (0, 1):
            a = seconds(r.row("BM_BlockChangedThenCrossing/n:1000/nest:%d" % nest))
            b = seconds(r.row("BM_BlockChangedThenCrossing/n:100000/nest:%d" % nest))
            if a and b:
                self.out.append("  growth from 10^3 to 10^5 inserts, nest %d: %s (flat: about 1x)" %
                                (nest, fmt_ratio(b, a)))

    def hatch(self):
        r = self.rows_of("hatch_bench", "hatch_bench: last entity behind erased ones, pattern hatch, hatch search "
                         "after a burst")
        if not r:
            return
        for prefix, lo, hi in (("BM_EntLastBehindErased", 1000, 100000), ("BM_FindHatchAfterBurst", 1000, 100000)):
            a = seconds(r.row("%s/%d/iterations:1000" % (prefix, lo)))
            b = seconds(r.row("%s/%d/iterations:1000" % (prefix, hi)))
            if a and b:
                self.out.append("  %s growth from %d to %d: %s" % (prefix, lo, hi, fmt_ratio(b, a)))

    def print_scale(self):
        self.rows_of("print_scale_bench", "print_scale_bench: print-scale update 1:100 to 1:50 / 1:200 (rows: "
                     "openings/scale/updates; checks of strata, blocks, 3-D parts, labels inside the program)",
                     ("strata", "entities_per_opening", "ms_per_run"))

    def parobj_regen(self):
        r = self.rows_of("parobj_regen_bench", "parobj_regen_bench: every parametric object regenerated; "
                         "MODIFICA T&utti over doors in walls",
                         ("us_per_object", "blocks_grew", "us_per_door", "doors", "doors_after", "faces_before",
                          "faces_after"))
        if not r:
            return
        for key, b in r.get(r"BM_RegenerateAllObjects/").items():
            if counter(b, "blocks_grew") not in (None, 0):
                self.fail("parobj_regen_bench %s: the drawing grew by %s blocks" % (key, fmt_num(b["blocks_grew"])))
        for key, b in r.get(r"BM_ModifyAllDoorsInWalls/").items():
            n = int(key.split("/")[1])
            if counter(b, "doors") != n or counter(b, "doors_after") != n:
                self.fail("parobj_regen_bench %s: doors %s before, %s after, %d expected" %
                          (key, fmt_num(counter(b, "doors")), fmt_num(counter(b, "doors_after")), n))
            if counter(b, "faces_after") != counter(b, "faces_before"):
                self.fail("parobj_regen_bench %s: wall faces %s before, %s after" %
                          (key, fmt_num(counter(b, "faces_before")), fmt_num(counter(b, "faces_after"))))
        self.oggetto_doors(r)

    def oggetto_doors(self, r):
        rows = []
        for pattern in (r"BM_OneDoorAmongWalls/", r"BM_DoorsAmongWalls/", r"BM_OneDoorAmongWallsIn3d/"):
            for key, b in r.get(pattern).items():
                asked = counter(b, "doors_asked")
                rows.append([key, fmt_time(counter(b, "us_per_door")), fmt_num(counter(b, "faces_before")),
                             fmt_num(counter(b, "doors_placed")), fmt_num(counter(b, "faces_added"))])
                if not asked or counter(b, "doors_placed") != asked or counter(b, "faces_added") != 2 * asked:
                    self.fail("parobj_regen_bench %s: %s doors asked, %s placed, %s faces added (two a door)" %
                              (key, fmt_num(asked), fmt_num(counter(b, "doors_placed")),
                               fmt_num(counter(b, "faces_added"))))
        if not rows:
            return
        self.out.append("OGGETTO among walls in joined rows (check: every door placed, two faces more a door)")
        table(self.out, ["row", "per door", "faces", "doors placed", "faces added"], rows)
        small = r.get(r"BM_OneDoorAmongWalls/100/").values()
        large = r.get(r"BM_OneDoorAmongWalls/10000/").values()
        if small and large:
            a, b = counter(list(small)[0], "us_per_door"), counter(list(large)[0], "us_per_door")
            if a and b:
                self.out.append("one OGGETTO among 10^4 walls / among 10^2: %.2fx (target 2x)" % (b / a))
        # With the storey in 3-D: the facades' faces from the walls around the cut (path 0) and
        # from the whole storey's graph (path 1), both checked to leave the same 3DFACEs.
        def per_door(n, path):
            v = list(r.get(r"BM_OneDoorAmongWallsIn3d/walls:%d/path:%d/" % (n, path)).values())
            return counter(v[0], "us_per_door") if v else None
        a, b, w = per_door(100, 0), per_door(10000, 0), per_door(10000, 1)
        if a and b:
            self.out.append("one OGGETTO in 3-D among 10^4 walls / among 10^2: %.2fx (target 2x)" % (b / a))
        if b and w:
            self.out.append("one OGGETTO in 3-D among 10^4 walls, whole storey / around the cut: %.2fx" % (w / b))

    def rooms(self):
        self.section("rooms_bench: every room of a generated storey measured at a point, every label recomputed")
        r = self.program("rooms_bench")
        if not r:
            return
        self.out.append("rooms of 10^2, 10^3 and 10^4 (target: growth within 15x for 10x the rooms)")
        for family, what in (("BM_MeasureEveryRoomOfAStorey", "graph built and every room measured"),
                             ("BM_MeasureInABuiltGraph", "every room measured in a graph built once"),
                             ("BM_RecomputeEveryLabelOfAStorey",
                              "UNITAMBR Tutto: every label measured again, its label and row replaced, one total")):
            rows, prev = [], None
            for n, args in ((100, "10/10"), (1000, "20/50"), (10000, "100/100")):
                b = r.row("%s/%s" % (family, args))
                if b is None:
                    continue
                t = seconds(b)
                per = t / n if t is not None else None
                rows.append([n, fmt_time(t), fmt_time(per),
                             fmt_ratio(t, prev) if prev else "-"])
                if family == "BM_MeasureEveryRoomOfAStorey":
                    rows[-1].append(self.checked("rooms_bench %d rooms: rooms measured" % n, counter(b, "rooms"), n))
                if family == "BM_RecomputeEveryLabelOfAStorey":
                    checks = [self.checked("rooms_bench %d rooms: labels" % n, counter(b, "labels"), n),
                              self.checked("rooms_bench %d rooms: rows" % n, counter(b, "rows"), n),
                              self.checked("rooms_bench %d rooms: totals" % n, counter(b, "totals"), 1)]
                    rows[-1].append(" ".join(checks))
                prev = t
            if rows:
                self.out.append("  " + what)
                header = ["rooms", "time", "per room", "growth"]
                checked = family in ("BM_MeasureEveryRoomOfAStorey", "BM_RecomputeEveryLabelOfAStorey")
                table(self.out, header + (["check"] if checked else []), rows)

    def sections(self):
        self.section("section_bench: a section through a street of boxes (scan, split, visibility, the view's "
                     "LINEs), beside a plain z-buffer render of the same faces")
        r = self.program("section_bench")
        if not r:
            return
        self.out.append("3DFACEs 10^3, 10^4, 10^5, lines where faces cross off (int 0) and on (int 1); every "
                        "visible segment checked against the z-buffer's depth at its middle (none may lie behind "
                        "every pixel round it; those shorter than a pixel are beyond the buffer)")
        for inter in (0, 1):
            rows, prev = [], None
            for n in (1000, 10000, 100000):
                b = r.row("BM_SectionPipeline/faces:%d/int:%d/iterations:3" % (n, inter))
                floor = r.row("BM_ZBufferFloor/faces:%d/iterations:3" % n)
                if b is None:
                    continue
                t = seconds(b)
                visible, checked = counter(b, "visible"), counter(b, "checked")
                ok = self.checked("section_bench %d faces, int %d: visible segments behind the z-buffer" % (n, inter),
                                  counter(b, "shown_hidden"), 0)
                if not visible or not checked:
                    self.fail("section_bench %d faces, int %d: no visible segment to check" % (n, inter))
                    ok = "DIFFERS"
                rows.append([n, fmt_time(t), fmt_ratio(t, prev) if prev else "-", fmt_time(seconds(floor)),
                             fmt_ratio(t, seconds(floor)), fmt_num(counter(b, "segments")), fmt_num(visible),
                             fmt_num(checked), fmt_num(counter(b, "too_short")), ok])
                prev = t
            if rows:
                self.out.append("  int %d" % inter)
                table(self.out, ["faces", "section", "growth", "z-buffer", "ratio", "segments", "visible", "checked",
                                 "under a pixel", "check"], rows)

    def audit(self):
        self.section("audit_bench: EDFAUDIT on ten storeys of wall lines, every other row of them overlapping")
        r = self.program("audit_bench")
        if not r:
            return
        self.out.append("lines 10^4 and 10^5 (target: growth within 15x for 10x the lines); check: each "
                        "overlapping row merged into one line, every separate line kept, the merges reported being "
                        "the lines taken out")
        rows, prev = [], None
        for n in (10000, 100000):
            b = r.row("BM_EdfAudit/%d/iterations:3" % n)
            if b is None:
                continue
            t = seconds(b)
            ok = "DIFFERS" if b.get("error_occurred") else self.checked(
                "audit_bench %d lines: merges reported against lines taken out" % n, counter(b, "merged"),
                counter(b, "removed"))
            rows.append([n, fmt_time(t), fmt_ratio(t, prev) if prev else "-", fmt_num(counter(b, "merged")),
                         fmt_num(counter(b, "lines_after")), ok])
            prev = t
        if rows:
            table(self.out, ["lines", "EDFAUDIT", "growth", "merged", "lines after", "check"], rows)

    def povray(self):
        self.rows_of("pov_scene_bench", "pov_scene_bench: POV-Ray scene of 10^4 and 10^5 3DFACEs on 300 layers "
                     "(target: near linear, the time per face flat)", counters=("us_per_face", "MB"))

    def vrml(self):
        r = self.rows_of("vrml_bench", "vrml_bench: WRLOUT's world of 10^4 and 10^5 3DFACEs on one layer sharing their "
                         "corners, beside the POV-Ray scene of the same faces (target: near linear)",
                         counters=("us_per_face", "vertices", "MB"))
        if not r:
            return
        for name in ("BM_VrmlWorld", "BM_PovSceneSameFaces"):
            a, b = seconds(r.row("%s/10000" % name)), seconds(r.row("%s/100000" % name))
            if a and b:
                self.out.append("%s: 10x the faces take %s" % (name, fmt_ratio(b, a)))

    def ifc(self):
        self.section("ifc_bench: IFCOUT of generated storeys of walls with an opening each")
        r = self.program("ifc_bench")
        if not r:
            return
        self.out.append("walls 10^2, 10^3, 10^4 (target: growth within 15x for 10x the walls), beside the same "
                        "number of entity lines written as plain text")
        rows, prev = [], None
        for n, args in ((100, "10/10"), (1000, "20/50"), (10000, "100/100")):
            b = r.row("BM_IfcOut/%s" % args)
            floor = r.row("BM_PlainLines/%d" % n)
            if b is None:
                continue
            t = seconds(b)
            rows.append([n, fmt_num(counter(b, "lines")), fmt_time(t), fmt_ratio(t, prev) if prev else "-",
                         fmt_time(seconds(floor)), fmt_ratio(t, seconds(floor)),
                         self.checked("ifc_bench %d walls: walls written" % n, counter(b, "walls"), n)])
            prev = t
        if rows:
            table(self.out, ["walls", "lines", "IFCOUT", "growth", "plain lines", "ratio", "check"], rows)

    # ------------------------------------------------------------------ the whole
    def terrain(self):
        self.section("terrain_bench: Delaunay triangulation of random points (ours, CGAL, delaunator), TDTM")
        r = self.program("terrain_bench")
        if not r:
            return
        sizes = sorted({int(m.group(1)) for m in (re.match(r"BM_TerrainDelaunay/(\d+)$", k) for k in r.rows) if m})
        rows = []
        for n in sizes:
            ours = r.row("BM_TerrainDelaunay/%d" % n)
            cgal = r.row("BM_CgalDelaunay/%d" % n)
            dl = r.row("BM_Delaunator/%d/iterations:1/manual_time" % n)
            tris = [counter(x, "triangles") for x in (ours, cgal, dl) if x is not None and not x.get("error_occurred")]
            same = all(t == tris[0] for t in tris) and not any(
                x is not None and x.get("error_occurred") for x in (cgal, dl))
            if not same:
                self.fail("terrain_bench %d points: the triangulations differ" % n)
            rows.append([str(n), fmt_time(seconds(ours)), fmt_time(seconds(cgal)), fmt_time(seconds(dl)),
                         fmt_ratio(seconds(ours), seconds(cgal)), fmt_ratio(seconds(ours), seconds(dl)),
                         fmt_time(counter(ours, "s_per_nlogn")), fmt_num(counter(ours, "triangles")),
                         "ok" if same else "DIFFERS"])
        if rows:
            self.out.append("points (target: within 2x of CGAL, time per n log2 n flat; same triangles: count and "
                            "checksum)")
            table(self.out, ["n", "ours", "CGAL", "delaunator", "ours/CGAL", "ours/delaunator", "per n log n",
                             "triangles", "same"], rows)
        tdtm = next(iter(r.get(r"BM_TdtmWithContours/").values()), None)
        if tdtm:
            self.out.append("TDTM on 10^4 survey points, a contour of 200, 20 holes, 40 constraint lines: %s, %s "
                            "faces" % (fmt_time(seconds(tdtm)), fmt_num(counter(tdtm, "faces3d"))))

    def thermal(self):
        self.section("thermal_bench: the thermal model of every labelled room of two storeys (walls, rooms beyond, "
                     "floors on the rooms below)")
        r = self.program("thermal_bench")
        if not r:
            return
        rows, prev = [], None
        for n, args in ((100, "5/10"), (1000, "20/25")):
            b = r.row("BM_ThermalModelOfEveryRoom/%s" % args)
            if b is None:
                continue
            t = seconds(b)
            rows.append([n, fmt_time(t), fmt_time(t / n if t is not None else None), fmt_ratio(t, prev) if prev else "-",
                         self.checked("thermal_bench %d rooms: rooms in the model" % n, counter(b, "rooms"), n)])
            prev = t
        if rows:
            self.out.append("rooms of 10^2 and 10^3 (target: growth within 15x for 10x the rooms; the program checks "
                            "every partition's room beyond, every floor on the room below and the net areas)")
            table(self.out, ["rooms", "time", "per room", "growth", "check"], rows)

    def hpgl(self):
        self.section("hpgl_bench: IMPORT2D merging overlapping strokes (ours through a tree of start points, the "
                     "rule's plain loop over a list)")
        r = self.program("hpgl_bench")
        if not r:
            return
        rows = []
        for n in (1000, 10000, 100000):
            ours = r.row("BM_MergeIndexed/%d" % n)
            plain = r.row("BM_MergePlainLoop/%d/iterations:1" % n)
            cmd = r.row("BM_Import2dMerge/%d/iterations:2" % n)
            if ours is None:
                continue
            bad = [x for x in (plain, cmd) if x is not None and x.get("error_occurred")]
            v = counter(ours, "s_per_nlogn")
            per_nlogn = "-" if v is None else "%.1f ns" % (v * 1e9)
            if bad:
                self.fail("hpgl_bench %d strokes: %s" % (n, bad[0].get("error_message", "the lines differ")))
            rows.append([str(n), fmt_time(seconds(ours)), fmt_time(seconds(plain)), fmt_ratio(seconds(plain), seconds(ours)),
                         per_nlogn, fmt_time(seconds(cmd)), fmt_num(counter(ours, "lines")),
                         "DIFFERS" if bad else "ok"])
        if rows:
            self.out.append("strokes (target: time per n log2 n flat; the same lines as the plain loop)")
            table(self.out, ["n", "merge", "plain loop", "plain/ours", "per n log n", "whole command", "lines", "same"],
                  rows)

    def header(self, env):
        ctx = next((r.context for r in self.runs.values() if r.present), {})
        cpu = ""
        try:
            with open("/proc/cpuinfo") as f:
                cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
        except OSError:
            pass
        mem = ""
        try:
            with open("/proc/meminfo") as f:
                kb = next((int(l.split()[1]) for l in f if l.startswith("MemTotal:")), 0)
                mem = "%.1f GB" % (kb / 1e6)
        except OSError:
            pass
        self.out.append("edfx20 benchmarks%s" % (" (QUICK: smallest rows only)" if env.get("QUICK") == "1" else ""))
        self.out.append("machine: %s, %s CPUs, %s, %s %s; %s build (Google Benchmark library: %s)" %
                        (cpu or platform.processor(), ctx.get("num_cpus", os.cpu_count()), mem, platform.system(),
                         platform.release(), env.get("BUILD_TYPE", "?"), ctx.get("library_build_type", "?")))
        self.out.append("run: %s to %s, under nice %s" % (env.get("START", "?"), env.get("END", "?"),
                                                           env.get("NICE", "?")))
        self.out.append("load (1/5/15 min) before: %s; after: %s" % (env.get("LOAD_BEFORE", "?"),
                                                                      env.get("LOAD_AFTER", "?")))
        self.out.append("times are the real time of one iteration (the median over repetitions where repeated); "
                        "raw results: %s" % self.directory)

    def build(self, env):
        self.header(env)
        self.walls()
        self.dxf()
        self.geometry()
        self.entity_index()
        self.hatch()
        self.print_scale()
        self.parobj_regen()
        self.rooms()
        self.sections()
        self.audit()
        self.ifc()
        self.povray()
        self.vrml()
        self.terrain()
        self.thermal()
        self.hpgl()
        self.out.append("")
        if self.failures:
            self.out.append("RESULT CHECKS FAILED:")
            self.out.extend("  " + f for f in self.failures)
        else:
            self.out.append("every result check passed")
        return "\n".join(self.out) + "\n"


def read_env(directory):
    env = {}
    path = os.path.join(directory, "run.env")
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                if "=" in line:
                    k, v = line.rstrip("\n").split("=", 1)
                    env[k] = v
    return env


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    s = Summary(argv[1])
    text = s.build(read_env(argv[1]))
    with open(argv[2], "w") as f:
        f.write(text)
    sys.stdout.write(text)
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
