// Opens an IFC file with web-ifc and prints, one line each, what the tests compare:
//   SCHEMA name | COUNT type n | STOREY id name elevation | ELEMENT type id globalId name
//   MESH id triangles volume area minz maxz    (volume and area of the element's meshes, in metres
//   as web-ifc converts them)  | ERROR text
// Usage: node ifc_meshes.js FILE.ifc
"use strict";
const fs = require("fs");
const path = require("path");
const WebIFC = require("web-ifc");

async function main() {
  const file = process.argv[2];
  const api = new WebIFC.IfcAPI();
  api.SetWasmPath(path.join(__dirname, "node_modules", "web-ifc") + "/", true);
  await api.Init();
  const model = api.OpenModel(new Uint8Array(fs.readFileSync(file)), { COORDINATE_TO_ORIGIN: false });
  if (model < 0) {
    console.log("ERROR cannot open");
    process.exit(2);
  }
  console.log("SCHEMA " + api.GetModelSchema(model));
  const types = {
    IFCPROJECT: WebIFC.IFCPROJECT, IFCBUILDING: WebIFC.IFCBUILDING, IFCBUILDINGSTOREY: WebIFC.IFCBUILDINGSTOREY,
    IFCWALL: WebIFC.IFCWALL, IFCOPENINGELEMENT: WebIFC.IFCOPENINGELEMENT, IFCDOOR: WebIFC.IFCDOOR,
    IFCWINDOW: WebIFC.IFCWINDOW, IFCSLAB: WebIFC.IFCSLAB, IFCSTAIR: WebIFC.IFCSTAIR, IFCSPACE: WebIFC.IFCSPACE,
    IFCPROXY: WebIFC.IFCPROXY, IFCCLOSEDSHELL: WebIFC.IFCCLOSEDSHELL,
  };
  for (const [name, t] of Object.entries(types)) {
    const ids = api.GetLineIDsWithType(model, t);
    console.log("COUNT " + name + " " + ids.size());
    for (let i = 0; i < ids.size(); ++i) {
      const line = api.GetLine(model, ids.get(i));
      if (name === "IFCBUILDINGSTOREY")
        console.log("STOREY " + ids.get(i) + " " + JSON.stringify(line.Name.value) + " " + line.Elevation.value);
      else if (name === "IFCCLOSEDSHELL")
        console.log("SHELL " + ids.get(i) + " " + line.CfsFaces.length);
      else if (line.GlobalId)
        console.log("ELEMENT " + name + " " + ids.get(i) + " " + line.GlobalId.value + " " +
                    JSON.stringify(line.Name ? line.Name.value : null));
    }
  }
  api.StreamAllMeshes(model, (mesh) => {
    let triangles = 0, volume = 0, area = 0, minz = Infinity, maxz = -Infinity;
    const geoms = mesh.geometries;
    for (let g = 0; g < geoms.size(); ++g) {
      const pg = geoms.get(g);
      const geom = api.GetGeometry(model, pg.geometryExpressID);
      const v = api.GetVertexArray(geom.GetVertexData(), geom.GetVertexDataSize());
      const ix = api.GetIndexArray(geom.GetIndexData(), geom.GetIndexDataSize());
      const m = pg.flatTransformation;
      const P = (k) => {
        const x = v[6 * k], y = v[6 * k + 1], z = v[6 * k + 2];
        return [m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]];
      };
      for (let t = 0; t + 2 < ix.length; t += 3) {
        const a = P(ix[t]), b = P(ix[t + 1]), c = P(ix[t + 2]);
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
        const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]], w = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
        area += Math.hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]) / 2;
        for (const p of [a, b, c]) { minz = Math.min(minz, p[1]); maxz = Math.max(maxz, p[1]); }
        ++triangles;
      }
      geom.delete();
    }
    // web-ifc turns the model y-up: its y is the file's z.
    console.log("MESH " + mesh.expressID + " " + triangles + " " + volume + " " + area + " " + minz + " " + maxz);
  });
  api.CloseModel(model);
}

main().catch((e) => {
  console.log("ERROR " + (e && e.message ? e.message : e));
  process.exit(3);
});
