// Runs earcut on the shapes the geometry benchmark writes and reports, per shape, the time of
// one call (the mean of a timed loop after a warm-up), the triangle count and the total area.
//   node earcut_bench.mjs SHAPES.json [MIN_SECONDS]
// SHAPES.json: [{"name": ..., "rings": [[x0, y0, x1, y1, ...], ...]}, ...], outer ring first.
import earcut from 'earcut';
import { readFileSync } from 'node:fs';

const shapes = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const minSeconds = Number(process.argv[3] || 0.5);

function flatten(rings) {
    const coords = [];
    const holes = [];
    for (let k = 0; k < rings.length; ++k) {
        if (k > 0) holes.push(coords.length / 2);
        for (const c of rings[k]) coords.push(c);
    }
    return { coords: Float64Array.from(coords), holes };
}

function area(coords, tris) {
    let s = 0;
    for (let i = 0; i < tris.length; i += 3) {
        const a = 2 * tris[i], b = 2 * tris[i + 1], c = 2 * tris[i + 2];
        s += Math.abs((coords[b] - coords[a]) * (coords[c + 1] - coords[a + 1]) -
                      (coords[c] - coords[a]) * (coords[b + 1] - coords[a + 1])) / 2;
    }
    return s;
}

const out = [];
for (const shape of shapes) {
    // The timed loop takes the same flat input the library asks for; making it is not timed.
    const { coords, holes } = flatten(shape.rings);
    let tris = earcut(coords, holes, 2);
    const warmEnd = process.hrtime.bigint() + BigInt(Math.round(minSeconds * 0.3e9));
    while (process.hrtime.bigint() < warmEnd) tris = earcut(coords, holes, 2);
    let calls = 0;
    const t0 = process.hrtime.bigint();
    const end = t0 + BigInt(Math.round(minSeconds * 1e9));
    let t1 = t0;
    while (t1 < end) {
        tris = earcut(coords, holes, 2);
        ++calls;
        t1 = process.hrtime.bigint();
    }
    out.push({ name: shape.name, seconds: Number(t1 - t0) / 1e9 / calls, calls,
               triangles: tris.length / 3, area: area(coords, tris) });
}
process.stdout.write(JSON.stringify(out) + '\n');
