"""Reads a DXF strictly with ezdxf, audits it (exit 1 on any error or fix) and prints what each
model-space INSERT shows, nested references followed, in world coordinates, one line an entity:
"INSERT <handle> <block>", then "<TYPE> <layer> <numbers...>": LINE its ends, ARC centre radius
start and end angle (degrees), CIRCLE centre radius, 3DFACE its edge flags and four corners,
LWPOLYLINE closed flag then x y bulge per vertex, HATCH one point list per loop (x y z ...
"|" between loops), TEXT the text and its insertion point, POINT its point. Last "BLOCKS" and
the names of the drawing's blocks."""
import sys

import ezdxf
from ezdxf.math import OCS


def nums(*values):
    return " ".join("%.9g" % v for v in values)


def show(e, depth=0):
    t = e.dxftype()
    layer = e.dxf.layer
    if t == "INSERT":
        for v in e.virtual_entities():
            show(v, depth + 1)
    elif t == "LINE":
        print("LINE", layer, nums(*e.dxf.start, *e.dxf.end))
    elif t == "ARC":
        c = OCS(e.dxf.extrusion).to_wcs(e.dxf.center)
        print("ARC", layer, nums(*c, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle))
    elif t == "CIRCLE":
        c = OCS(e.dxf.extrusion).to_wcs(e.dxf.center)
        print("CIRCLE", layer, nums(*c, e.dxf.radius))
    elif t == "3DFACE":
        print("3DFACE", layer, e.dxf.get("invisible", 0), nums(*[x for v in e.wcs_vertices() for x in v]))
    elif t == "LWPOLYLINE":
        pts = [x for p in e.get_points("xyb") for x in p]
        print("LWPOLYLINE", layer, int(e.closed), nums(*pts))
    elif t == "HATCH":
        ocs = OCS(e.dxf.extrusion)
        z = e.dxf.elevation.z
        loops = []
        for path in e.paths:
            pts = [ocs.to_wcs((v[0], v[1], z)) for v in path.vertices]
            loops.append(nums(*[x for p in pts for x in p]))
        print("HATCH", layer, " | ".join(loops))
    elif t == "TEXT":
        print("TEXT", layer, e.dxf.text, nums(*e.dxf.insert))
    elif t == "POINT":
        print("POINT", layer, nums(*e.dxf.location))
    else:
        print(t, layer)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        print("AUDIT", len(auditor.errors), len(auditor.fixes))
        return 1
    for e in doc.modelspace():
        if e.dxftype() == "INSERT":
            print("INSERT", e.dxf.handle, e.dxf.name)
            show(e)
    print("BLOCKS", " ".join(b.name for b in doc.blocks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
