"""Reads a DXF strictly with ezdxf, audits it and prints what the terrain commands made, one
line per entity of model space:
  FACE layer flags x0 y0 z0 ... x3 y3 z3
  INSERT layer block x y z xscale yscale tag=value...
  LINE layer x1 y1 z1 x2 y2 z2
Exit 1 on any audit error or fix."""
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        print("AUDIT", len(auditor.errors), len(auditor.fixes))
        return 1
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "3DFACE":
            pts = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
            coords = " ".join("%.9g %.9g %.9g" % (p.x, p.y, p.z) for p in pts)
            print("FACE %s %d %s" % (e.dxf.layer, e.dxf.get("invisible", 0), coords))
        elif t == "INSERT":
            p = e.dxf.insert
            atts = " ".join("%s=%s" % (a.dxf.tag, a.dxf.text) for a in e.attribs)
            print("INSERT %s %s %.9g %.9g %.9g %.9g %.9g %s" % (e.dxf.layer, e.dxf.name, p.x, p.y, p.z,
                                                              e.dxf.xscale, e.dxf.yscale, atts))
        elif t == "LINE":
            a, b = e.dxf.start, e.dxf.end
            print("LINE %s %.9g %.9g %.9g %.9g %.9g %.9g" % (e.dxf.layer, a.x, a.y, a.z, b.x, b.y, b.z))
    return 0


if __name__ == "__main__":
    sys.exit(main())
