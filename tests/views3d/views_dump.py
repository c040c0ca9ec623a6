"""Reads a DXF strictly with ezdxf, audits it and prints the views in it, one record a line:
  INSERT name x y z           a block reference of model space, then its xdata:
  XDATA app code v [v v]      one line per item (points as three numbers)
  BLOCK name count            an anonymous block definition and its number of entities
  LINE owner layer colour x1 y1 z1 x2 y2 z2   a LINE of model space (owner "*") or of a block
  GRADIENT name rotation aci1 aci2   after a HATCH that is a gradient fill (rotation in degrees)
  FILLCOLOUR aci               after every HATCH: its colour index (256 by layer)
  HATCH owner layer pattern type scale angle loops closed n x1 y1 ... xn yn   a HATCH, its first
                              loop's vertices as ezdxf reads them (edge paths by their line
                              starts) and whether the loop comes back to its first vertex
Exit 1 on any audit error or fix."""
import sys

import ezdxf


def values(v):
    if isinstance(v, (int, float)):
        return repr(v)
    if isinstance(v, str):
        return v.replace(" ", "\\s") or "\\0"
    return " ".join(repr(float(x)) for x in v)


def line(owner, e):
    s, t = e.dxf.start, e.dxf.end
    return "LINE %s %s %d %r %r %r %r %r %r" % (owner, e.dxf.layer, e.dxf.get("color", 256), s.x, s.y, s.z, t.x,
                                                t.y, t.z)


def hatch(owner, e):
    paths = list(e.paths)
    pts, closed = [], False
    if paths:
        p = paths[0]
        if p.type == ezdxf.entities.BoundaryPathType.POLYLINE:
            pts = [(v[0], v[1]) for v in p.vertices]
            closed = bool(p.is_closed) or (len(pts) > 2 and pts[0] == pts[-1])
            if len(pts) > 2 and pts[0] == pts[-1]:
                pts.pop()
        else:
            lines = [g for g in p.edges if g.type == ezdxf.entities.EdgeType.LINE]
            pts = [(g.start[0], g.start[1]) for g in lines]
            closed = len(lines) == len(p.edges) and len(lines) > 2 and all(
                tuple(lines[i].end) == tuple(lines[(i + 1) % len(lines)].start) for i in range(len(lines)))
    out = "HATCH %s %s %s %d %r %r %d %d %d %s" % (owner, e.dxf.layer, e.dxf.pattern_name, e.dxf.pattern_type,
                                                   e.dxf.pattern_scale, e.dxf.pattern_angle, len(paths), int(closed),
                                                   len(pts), " ".join("%r %r" % xy for xy in pts))
    out += "\nFILLCOLOUR %d" % e.dxf.get("color", 256)
    g = e.gradient
    if g is not None and g.kind == 1:
        out += "\nGRADIENT %s %r %d %d" % (g.name, g.rotation, g.aci1 if g.aci1 is not None else -1,
                                          g.aci2 if g.aci2 is not None else -1)
    return out


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        print("AUDIT", [str(e.message) for e in auditor.errors], [str(e.message) for e in auditor.fixes])
        return 1
    for e in doc.modelspace():
        if e.dxftype() == "LINE":
            print(line("*", e))
        if e.dxftype() == "HATCH":
            print(hatch("*", e))
        if e.dxftype() != "INSERT":
            continue
        p = e.dxf.insert
        print("INSERT %s %r %r %r" % (e.dxf.name, p.x, p.y, p.z))
        if e.xdata is None:
            continue
        for app, tags in e.xdata.data.items():
            for t in tags:
                if t.code != 1001:
                    print("XDATA %s %d %s" % (app, t.code, values(t.value)))
    for b in doc.blocks:
        if not b.name.startswith("*U"):
            continue
        print("BLOCK %s %d" % (b.name, len(b)))
        for e in b:
            if e.dxftype() == "LINE":
                print(line(b.name, e))
            if e.dxftype() == "HATCH":
                print(hatch(b.name, e))
    return 0


if __name__ == "__main__":
    sys.exit(main())
