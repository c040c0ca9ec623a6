#!/usr/bin/env python3
"""Checks of VRML worlds written by the module, for the tests.

  vrml_check.py shapes WORLD.wrl
      Reads the world with Debian's tovrmlx3d (view3dscene), an independent VRML 2.0 reader, into
      X3D XML; exits 2 when the reader fails or says anything on stderr (a warning). Prints one
      line per Shape in file order: "vertices faces", then "viewpoints N" and "lights N".
  vrml_check.py expect DRAWING.dxf [TOLERANCE]
      What the drawing's 3DFACEs should give, read with ezdxf: one shape per layer base name
      within each block reference (nested references their own) and within model space, the
      shapes of a reference when its walk ends, model space last, the newest group first; a face
      loses its first corner that coincides with the next one; vertices merged within TOLERANCE
      (0.001). Prints one line per shape: "vertices faces name".
"""
import subprocess
import sys
import xml.etree.ElementTree as ET


def shapes(wrl):
    p = subprocess.run(["tovrmlx3d", "--encoding=xml", wrl], capture_output=True, text=True)
    if p.returncode != 0 or p.stderr.strip():
        sys.stderr.write(p.stderr)
        return 2
    root = ET.fromstring(p.stdout)
    for shape in root.iter("Shape"):
        ifs = shape.find("IndexedFaceSet")
        if ifs is None:
            print("0 0")
            continue
        coord = ifs.find("Coordinate")
        nums = (coord.get("point") or "").replace(",", " ").split() if coord is not None else []
        index = (ifs.get("coordIndex") or "").replace(",", " ").split()
        faces = sum(1 for i in index if i == "-1")
        print(len(nums) // 3, faces)
    print("viewpoints", sum(1 for _ in root.iter("Viewpoint")))
    print("lights", sum(1 for t in ("PointLight", "SpotLight", "DirectionalLight") for _ in root.iter(t)))
    return 0


def base_name(layer):
    bar = layer.find("|")
    if bar >= 0 and bar + 1 < len(layer):
        layer = layer[bar + 1:]
    dollar = layer.find("$")
    if len(layer) >= 4 and layer[:4].upper() == "EDFX" and dollar >= 4:
        return layer[4:dollar]
    return layer


def expect(dxf, tol):
    import ezdxf
    from ezdxf.math import Matrix44

    doc = ezdxf.readfile(dxf)
    frozen = {l.dxf.name.upper() for l in doc.layers if l.is_frozen()}
    out = []

    def same(a, b):
        return all(abs(a[i] - b[i]) <= tol for i in range(3))

    def flush(groups):
        for name, verts, faces in reversed(groups):
            out.append((len(verts), faces, name))

    def walk(entities, m, groups):
        for e in entities:
            t = e.dxftype()
            if t == "3DFACE":
                if e.dxf.layer.upper() in frozen:
                    continue
                c = [tuple(m.transform(e[i])) for i in range(4)]
                k = next((i for i in range(4) if same(c[i], c[(i + 1) % 4])), -1)
                kept = [c[i] for i in range(4) if i != k]
                name = base_name(e.dxf.layer)
                g = next((g for g in groups if g[0].upper() == name.upper()), None)
                if g is None:
                    g = [name, [], 0]
                    groups.append(g)
                for p in kept:
                    if not any(same(v, p) for v in g[1]):
                        g[1].append(p)
                g[2] += 1
            elif t == "INSERT":
                block = doc.blocks.get(e.dxf.name)
                if block is None:
                    continue
                own = []
                walk(block, e.matrix44() @ m, own)
                flush(own)

    model = []
    walk(doc.modelspace(), Matrix44(), model)
    flush(model)
    for n, f, name in out:
        print(n, f, name)
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "shapes":
        sys.exit(shapes(sys.argv[2]))
    if len(sys.argv) >= 3 and sys.argv[1] == "expect":
        sys.exit(expect(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0.001))
    sys.stderr.write(__doc__)
    sys.exit(1)
