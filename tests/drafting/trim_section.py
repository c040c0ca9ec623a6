"""Checks a half-plane cut of one INSERT on its own, from the drawing before and after it:
  trim_section.py BEFORE AFTER HANDLE X1 Y1 X2 Y2 SX SY
(HANDLE also "@X,Y": the model-space INSERT at that point; the cut line through (X1, Y1) and (X2, Y2), the removed side the one of (SX, SY)). Both
drawings are read strictly and audited (exit 1 on any error or fix). Prints:
  BEYOND d      how far the kept points of lines, arcs, faces, polylines and hatches reach into
                the removed side (0 or less when none does)
  CAP a         the area of the cap faces (layer 3DTAGLIATO) of the INSERT after the cut
  SECTION a     the area of the section of the INSERT's faces before the cut, worked out on its
                own: the faces met by the plane give segments in the plane, and the area they
                enclose is summed strip by strip (even-odd), whatever the faces' orientation
  LOST t l      a kind (type and layer) that had a part on the kept side and is gone
"""
import math
import sys

import ezdxf
from ezdxf.math import OCS


def flat(e, out):
    for v in e.virtual_entities():
        if v.dxftype() == "INSERT":
            flat(v, out)
        else:
            out.append(v)


def entities(path, handle):
    doc = ezdxf.readfile(path)
    a = doc.audit()
    if a.errors or a.fixes:
        print("AUDIT", len(a.errors), len(a.fixes))
        sys.exit(1)
    if handle.startswith("@"):
        x, y = map(float, handle[1:].split(","))
        handle = next(e.dxf.handle for e in doc.modelspace()
                      if e.dxftype() == "INSERT" and math.hypot(e.dxf.insert[0] - x, e.dxf.insert[1] - y) < 1e-6)
    out = []
    flat(doc.entitydb[handle], out)
    return out


def points(e):
    t = e.dxftype()
    if t == "LINE":
        return [e.dxf.start, e.dxf.end]
    if t == "3DFACE":
        return list(e.wcs_vertices())
    if t == "LWPOLYLINE":
        return [OCS(e.dxf.extrusion).to_wcs((x, y, e.dxf.elevation)) for x, y in e.get_points("xy")]
    if t == "POLYLINE":
        return [v.dxf.location for v in e.vertices]
    if t == "ARC":
        return list(e.vertices([e.dxf.start_angle, e.dxf.start_angle + (e.dxf.end_angle - e.dxf.start_angle) % 360 / 2,
                                e.dxf.end_angle]))
    if t == "HATCH":
        ocs = OCS(e.dxf.extrusion)
        return [ocs.to_wcs((v[0], v[1], e.dxf.elevation.z)) for p in e.paths for v in getattr(p, "vertices", [])]
    return []


def main():
    before_path, after_path, handle = sys.argv[1:4]
    x1, y1, x2, y2, sx, sy = map(float, sys.argv[4:10])
    dx, dy = x2 - x1, y2 - y1
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    side = (sx - x1) * -uy + (sy - y1) * ux
    sign = 1 if side > 0 else -1

    def removed(p):  # > 0 on the removed side
        return sign * ((p[0] - x1) * -uy + (p[1] - y1) * ux)

    def along(p):
        return (p[0] - x1) * ux + (p[1] - y1) * uy

    before = entities(before_path, handle)
    after = entities(after_path, handle)
    beyond = -1e300
    for e in after:
        if e.dxftype() in ("LINE", "3DFACE", "LWPOLYLINE", "ARC", "HATCH"):
            for p in points(e):
                beyond = max(beyond, removed(p))
    print("BEYOND %.9g" % beyond)
    cap = 0.0
    for e in after:
        if e.dxftype() == "3DFACE" and e.dxf.layer == "3DTAGLIATO":
            v = list(e.wcs_vertices())
            for a, b, c in ((v[0], v[1], v[2]), (v[0], v[2], v[3])):
                cap += (b - a).cross(c - a).magnitude / 2
    print("CAP %.9g" % cap)
    segments = []
    for e in before:
        if e.dxftype() != "3DFACE":
            continue
        v = list(e.wcs_vertices())
        for tri in ((v[0], v[1], v[2]), (v[0], v[2], v[3])):
            d = [removed(p) for p in tri]
            if all(abs(x) < 1e-9 for x in d):
                continue
            cut = []
            for i in range(3):
                p, q, dp, dq = tri[i], tri[(i + 1) % 3], d[i], d[(i + 1) % 3]
                if (dp < 0) != (dq < 0):
                    t = dp / (dp - dq)
                    m = p + (q - p) * t
                    cut.append((along(m), m[2]))
            if len(cut) == 2 and math.dist(cut[0], cut[1]) > 1e-9:
                segments.append(cut)
    us = sorted({s[k][0] for s in segments for k in (0, 1)})
    area = 0.0
    for a, b in zip(us, us[1:]):
        if b - a < 1e-12:
            continue
        m = (a + b) / 2
        zs = sorted(p[1] + (q[1] - p[1]) * (m - p[0]) / (q[0] - p[0]) for p, q in segments
                    if min(p[0], q[0]) < m < max(p[0], q[0]))
        area += sum(zs[k + 1] - zs[k] for k in range(0, len(zs) - 1, 2)) * (b - a)
    print("SECTION %.9g" % area)
    kept_before = set()
    for e in before:
        if any(removed(p) < -1e-6 for p in points(e)) or (not points(e) and e.dxftype() != "3DFACE"):
            kept_before.add((e.dxftype(), e.dxf.layer))
    have = {(e.dxftype(), e.dxf.layer) for e in after}
    for t, l in sorted(kept_before - have):
        print("LOST", t, l)
    return 0


if __name__ == "__main__":
    sys.exit(main())
