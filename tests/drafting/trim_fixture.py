"""Writes the drawing the half-plane cut tests start from: the anonymous block of a piece made
of every kind the cut meets (a closed box of 3DFACEs, a sloped line, an arc, a circle, a closed
polyline with an arc segment, a solid hatch, two texts, a point and a nested box), inserted twice
at (1000, 500) turned by 90 degrees. Block x = 50 is world y = 550."""
import sys

import ezdxf


def box(blk, x0, y0, z0, x1, y1, z1, layer):
    c = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    for q in [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]:
        blk.add_3dface([c[i] for i in q], dxfattribs={"layer": layer})


def main():
    doc = ezdxf.new("R2013")
    inner = doc.blocks.new_anonymous_block()
    box(inner, 40, 20, 0, 60, 40, 20, "INTERNO")
    piece = doc.blocks.new_anonymous_block()
    box(piece, 0, 0, 0, 100, 60, 50, "SCATOLA")
    piece.add_line((-20, 30, 0), (120, 30, 70), dxfattribs={"layer": "EDFX2DMURI$300"})
    piece.add_arc((50, 30), 40, 0, 180, dxfattribs={"layer": "ARCHI"})
    piece.add_circle((50, 30), 20, dxfattribs={"layer": "ARCHI"})
    pl = piece.add_lwpolyline([(0, 0, 0), (100, 0, 0), (100, 60, 1), (0, 60, 0)], format="xyb", close=True)
    pl.dxf.layer = "POLI"
    h = piece.add_hatch(color=3, dxfattribs={"layer": "TRATT"})
    h.paths.add_polyline_path([(10, 10), (90, 10), (90, 50), (10, 50)], is_closed=True)
    piece.add_text("DENTRO", dxfattribs={"insert": (5, 5), "height": 5, "layer": "TESTI"})
    piece.add_text("ATTRAVERSA", dxfattribs={"insert": (40, 45), "height": 5, "layer": "TESTI"})
    piece.add_point((80, 30), dxfattribs={"layer": "PUNTI"})
    piece.add_blockref(inner.name, (0, 0), dxfattribs={"layer": "0"})
    msp = doc.modelspace()
    for _ in range(2):
        msp.add_blockref(piece.name, (1000, 500), dxfattribs={"rotation": 90})
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
