"""Reads a DXF strictly with ezdxf, audits it and prints every HATCH of model space and of the
blocks its INSERTs name, in world coordinates: a line "HATCH <layer> <insert layer or -> <pattern>
<scale>" and then one line per loop, "LOOP x y z x y z ...". Exit 1 on any audit error or fix."""
import sys

import ezdxf
from ezdxf.math import OCS, Matrix44


def loops(hatch, m):
    ocs = OCS(hatch.dxf.extrusion)
    z = hatch.dxf.elevation.z
    for path in hatch.paths:
        pts = []
        if hasattr(path, "vertices"):
            pts = [(v[0], v[1]) for v in path.vertices]
        else:
            for edge in path.edges:
                if edge.EDGE_TYPE == "LineEdge":
                    pts.append((edge.start[0], edge.start[1]))
        world = [m.transform(ocs.to_wcs((x, y, z))) for x, y in pts]
        yield " ".join("%.9g %.9g %.9g" % (p.x, p.y, p.z) for p in world)


def dump(hatch, insert_layer, m):
    print("HATCH %s %s %s %.9g" % (hatch.dxf.layer, insert_layer, hatch.dxf.pattern_name, hatch.dxf.pattern_scale))
    for line in loops(hatch, m):
        print("LOOP " + line)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        print("AUDIT", len(auditor.errors), len(auditor.fixes))
        return 1
    for e in doc.modelspace():
        if e.dxftype() == "HATCH":
            dump(e, "-", Matrix44())
        elif e.dxftype() == "INSERT":
            m = e.matrix44()
            for b in doc.blocks[e.dxf.name]:
                if b.dxftype() == "HATCH":
                    dump(b, e.dxf.layer, m)
    return 0


if __name__ == "__main__":
    sys.exit(main())
