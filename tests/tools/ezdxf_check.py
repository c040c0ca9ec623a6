#!/usr/bin/python3
"""Independent DXF checks with ezdxf (run with Debian's /usr/bin/python3).

  ezdxf_check.py check FILE          open strict, audit; exit 1 on any error or fix;
                                     print the drawing's content as JSON on stdout
  ezdxf_check.py resave IN OUT       open IN, audit clean, save as OUT (same version)
  ezdxf_check.py make VERSION OUT [VERSION OUT ...]
                                     write a sample drawing with ezdxf (R12, R2000 ... R2018)
  ezdxf_check.py audit FILE...       open strict and audit each; exit 1 naming the first
                                     file with an error or fix
  ezdxf_check.py dump FILE           the JSON of check, without failing on audit findings
  ezdxf_check.py faces FILE          open strict, audit; one line per LINE and ARC of model
                                     space: "LINE layer x1 y1 x2 y2", "ARC layer cx cy r a1 a2"
                                     (angles in degrees), layer names with spaces as "\\s"
  ezdxf_check.py facesx FILE         as faces, each line followed by the face's xdata as
                                     compact JSON with sorted keys
  ezdxf_check.py inserts FILE        open strict, audit; one JSON line per INSERT of model
                                     space: layer, insertion point, the 3DFACEs of its block
                                     (count, area, layers) and its xdata

The JSON: header (a few variables), layers, blocks (name -> entity types), entities of
model space (type, handle, layer, owner, main attributes, xdata by application,
attributes of inserts), objects (type, handle, owner; the tags of objects ezdxf does not
know, which is how custom objects and proxies look to it).
"""
import json
import sys

import ezdxf
from ezdxf.entities import DXFTagStorage

MAIN_ATTRIBS = {
    "LINE": ("start", "end"),
    "POINT": ("location",),
    "CIRCLE": ("center", "radius"),
    "ARC": ("center", "radius", "start_angle", "end_angle"),
    "TEXT": ("text", "insert", "height", "rotation", "style"),
    "ATTDEF": ("tag", "text", "insert", "height"),
    "ATTRIB": ("tag", "text", "insert", "height"),
    "INSERT": ("name", "insert", "xscale", "yscale", "zscale", "rotation"),
    "LWPOLYLINE": ("flags", "const_width", "elevation"),
    "MTEXT": ("text", "insert", "char_height"),
}


def plain(v):
    if isinstance(v, (int, str)) or v is None:
        return v
    if isinstance(v, float):
        return v
    try:
        return [float(x) for x in v]
    except TypeError:
        return str(v)


def xdata_of(e):
    out = {}
    if e.xdata is None:
        return out
    for app, tags in e.xdata.data.items():
        out[app] = [[t.code, plain(t.value)] for t in tags if t.code != 1001]
    return out


def entity_json(e):
    d = {"type": e.dxftype(), "handle": e.dxf.handle, "owner": e.dxf.owner}
    if e.dxf.hasattr("layer"):
        d["layer"] = e.dxf.layer
    for a in MAIN_ATTRIBS.get(e.dxftype(), ()):
        if e.dxf.hasattr(a):
            d[a] = plain(e.dxf.get(a))
    if e.dxftype() == "LWPOLYLINE":
        d["points"] = [[float(x) for x in p] for p in e.get_points("xyseb")]
    if e.dxftype() == "INSERT":
        d["attribs"] = [entity_json(a) for a in e.attribs]
    if e.dxftype() == "HATCH":
        d["paths"] = len(e.paths)
        d["pattern"] = e.dxf.pattern_name
    if e.dxftype() == "POLYLINE":
        d["mode"] = e.get_mode()
        d["vertices"] = len(e.vertices)
        if e.is_poly_face_mesh:
            d["faces"] = len(list(e.faces()))
    if e.dxftype() == "DIMENSION":
        d["geometry"] = e.dxf.geometry
    if e.dxftype() == "MTEXT":
        d["length"] = len(e.text)
    if e.dxftype() == "IMAGE":
        d["image_def"] = e.image_def.dxf.filename if e.image_def else None
    if e.dxftype() == "VIEWPORT":
        d["frozen"] = len(e.frozen_layers)
    if e.dxftype() in ("3DSOLID", "REGION", "BODY"):
        d["modeler"] = True
    if isinstance(e, DXFTagStorage):
        d["tags"] = tags_of(e)
    x = xdata_of(e)
    if x:
        d["xdata"] = x
    return d


def tags_of(e):
    # The subclasses after the first (handle, owner, reactors) are the object's own data.
    out = []
    for sub in e.xtags.subclasses[1:]:
        for t in sub:
            out.append([t.code, plain(t.value)])
    return out


def dump(doc):
    res = {
        "version": doc.dxfversion,
        "header": {k: plain(doc.header.get(k)) for k in ("$INSUNITS", "$HANDSEED") if k in doc.header},
        "layers": sorted(l.dxf.name for l in doc.layers),
        "linetypes": sorted(l.dxf.name for l in doc.linetypes),
        "styles": sorted(s.dxf.name for s in doc.styles),
        "appids": sorted(a.dxf.name for a in doc.appids),
        "blocks": {},
        "entities": [entity_json(e) for e in doc.modelspace()],
        "paperspace": [entity_json(e) for e in doc.layout("Layout1")] if "Layout1" in doc.layouts else [],
        "objects": [],
    }
    for b in doc.blocks:
        if b.name.lower() in ("*model_space", "*paper_space"):
            continue
        res["blocks"][b.name] = [e.dxftype() for e in b]
    for o in doc.objects:
        d = {"type": o.dxftype(), "handle": o.dxf.handle, "owner": o.dxf.get("owner")}
        if isinstance(o, DXFTagStorage):
            d["tags"] = tags_of(o)
        if o.dxftype() == "DICTIONARY":
            d["entries"] = sorted(o.keys())
        x = xdata_of(o)
        if x:
            d["xdata"] = x
        res["objects"].append(d)
    return res


def open_strict(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    problems = [str(e.message) for e in auditor.errors] + ["fixed: " + str(e.message) for e in auditor.fixes]
    return doc, problems


def make(version, out):
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    doc.layers.add("MURI", color=1)
    doc.layers.add("Testi àè", color=3)
    doc.appids.add("EDFX")
    doc.appids.add("ALTRA")
    line = msp.add_line((0, 0, 0), (10.5, 3.25, 0), dxfattribs={"layer": "MURI"})
    line.set_xdata("EDFX", [(1000, "muro"), (1040, 2.5), (1070, 3)])
    line.set_xdata("ALTRA", [(1000, "x")])
    msp.add_circle((5, 5), 2.5)
    msp.add_arc((1, 2), 3, 10, 80)
    msp.add_point((7, 8, 9))
    msp.add_text("Città", dxfattribs={"insert": (1, 1), "height": 0.5, "layer": "Testi àè"})
    if version == "R12":
        msp.add_polyline2d([(0, 0), (4, 0), (4, 4)], close=True)
    else:
        msp.add_lwpolyline([(0, 0), (4, 0, 0, 0, 0.5), (4, 4)], format="xyseb", close=True)
    blk = doc.blocks.new("PORTA")
    blk.add_line((0, 0), (1, 0))
    blk.add_attdef("NUM", (0, 0.5), dxfattribs={"height": 0.25})
    ref = msp.add_blockref("PORTA", (20, 10), dxfattribs={"rotation": 30})
    ref.add_attrib("NUM", "12", (20, 10.5))
    doc.saveas(out)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    cmd = argv[1]
    try:
        if cmd == "check":
            doc, problems = open_strict(argv[2])
            if problems:
                print("\n".join(problems), file=sys.stderr)
                return 1
            json.dump(dump(doc), sys.stdout, ensure_ascii=False)
            return 0
        if cmd in ("faces", "facesx"):
            doc, problems = open_strict(argv[2])
            if problems:
                print("\n".join(problems), file=sys.stderr)
                return 1
            for e in doc.modelspace():
                layer = e.dxf.layer.replace(" ", "\\s")
                if e.dxftype() == "LINE":
                    s, t = e.dxf.start, e.dxf.end
                    line = "LINE %s %.12g %.12g %.12g %.12g" % (layer, s[0], s[1], t[0], t[1])
                elif e.dxftype() == "ARC":
                    c = e.dxf.center
                    line = ("ARC %s %.12g %.12g %.12g %.12g %.12g"
                            % (layer, c[0], c[1], e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle))
                else:
                    continue
                if cmd == "facesx":
                    line += " " + json.dumps(xdata_of(e), sort_keys=True, separators=(",", ":"))
                print(line)
            return 0
        if cmd == "inserts":
            # One line per model-space INSERT: layer, insertion point, its block's 3DFACE count,
            # their area (a repeated fourth corner is a triangle), their layers, the xdata.
            doc, problems = open_strict(argv[2])
            if problems:
                print("\n".join(problems), file=sys.stderr)
                return 1
            for e in doc.modelspace().query("INSERT"):
                block = doc.blocks.get(e.dxf.name)
                n, area, layers = 0, 0.0, set()
                for f in block.query("3DFACE"):
                    c = [f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2, f.dxf.vtx3]
                    tris = [(c[0], c[1], c[2])] + ([] if c[3].isclose(c[2]) else [(c[0], c[2], c[3])])
                    for a, b, d in tris:
                        area += (b - a).cross(d - a).magnitude / 2
                    n += 1
                    layers.add(f.dxf.layer)
                p = e.dxf.insert
                print(json.dumps({"layer": e.dxf.layer, "at": [p[0], p[1], p[2]], "faces": n, "area": area,
                                  "faceLayers": sorted(layers), "xdata": xdata_of(e)}, ensure_ascii=False))
            return 0
        if cmd == "dump":
            doc = ezdxf.readfile(argv[2])
            json.dump(dump(doc), sys.stdout, ensure_ascii=False)
            return 0
        if cmd == "resave":
            doc, problems = open_strict(argv[2])
            if problems:
                print("\n".join(problems), file=sys.stderr)
                return 1
            doc.saveas(argv[3])
            return 0
        if cmd == "make":
            pairs = argv[2:]
            for i in range(0, len(pairs) - 1, 2):
                make(pairs[i], pairs[i + 1])
            return 0
        if cmd == "audit":
            for path in argv[2:]:
                _, problems = open_strict(path)
                if problems:
                    print(path + ":\n" + "\n".join(problems), file=sys.stderr)
                    return 1
            return 0
    except (IOError, ezdxf.DXFError) as e:
        print("ezdxf: %s" % e, file=sys.stderr)
        return 1
    print("unknown command " + cmd, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
