"""Reads a DXF strictly with ezdxf, audits it and prints one line per 3DFACE of model space:
layer, group 70, then the twelve corner coordinates. Exit 1 on any audit error or fix."""
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        print("AUDIT", len(auditor.errors), len(auditor.fixes))
        return 1
    for e in doc.modelspace():
        if e.dxftype() != "3DFACE":
            continue
        pts = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]
        coords = " ".join("%.9g %.9g %.9g" % (p.x, p.y, p.z) for p in pts)
        print("%s %d %s" % (e.dxf.layer, e.dxf.get("invisible", 0), coords))
    return 0


if __name__ == "__main__":
    sys.exit(main())
