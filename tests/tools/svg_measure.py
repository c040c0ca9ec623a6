#!/usr/bin/python3
"""Reads a plot (SVG) with Python's own XML parser and prints, in millimetres of the page, what a
ruler on the paper would measure: one line for the page, then one per drawn line.

    page MM_PER_UNIT WIDTH_MM HEIGHT_MM         (MM_PER_UNIT 0 when the page is not in mm)
    LAYER TAG LENGTH WIDTH DASHES... [off OFFSET]   (in drawing units when the page is not in mm)
"""
import math
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"


def main(path):
    root = ET.parse(path).getroot()
    vb = [float(v) for v in root.get("viewBox").split()]
    w = root.get("width")
    h = root.get("height")
    k = float(w[:-2]) / vb[2] if w.endswith("mm") else 0.0
    print("page %.6g %s %s" % (k, w, h))
    scale = k if k > 0 else 1.0
    for e in root.iter():
        tag = e.tag.replace(NS, "")
        if tag not in ("polyline", "polygon"):
            continue
        pts = [tuple(float(c) for c in p.split(",")) for p in e.get("points").split()]
        length = sum(math.dist(a, b) for a, b in zip(pts, pts[1:]))
        dashes = (e.get("stroke-dasharray") or "").split()
        row = [e.get("data-layer"), tag, "%.6g" % (length * scale),
               "%.6g" % (float(e.get("stroke-width", "0")) * scale)]
        row += ["%.6g" % (float(d) * scale) for d in dashes]
        if e.get("stroke-dashoffset"):
            row += ["off", "%.6g" % (float(e.get("stroke-dashoffset")) * scale)]
        print(" ".join(row))
        if e.get("data-layer") == "CURVE":
            # The plotted points, in drawing coordinates (y up).
            print("CURVE-POINTS " + " ".join("%.6g,%.6g" % (x, -y) for x, y in pts))


if __name__ == "__main__":
    main(sys.argv[1])
