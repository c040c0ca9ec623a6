// Runs delaunator on the point sets the terrain benchmark writes and reports, per set, the time
// of one triangulation (the mean of a timed loop after a warm-up), the triangle count and a
// checksum of the triangles (the sum over triangles of the product of their sorted corners'
// indices plus one, modulo 2^32) to compare with the other triangulations.
//   node delaunator_bench.mjs SETS.json [MIN_SECONDS]
// SETS.json: [{"name": ..., "coords": [x0, y0, x1, y1, ...]}, ...]
import Delaunator from 'delaunator';
import { readFileSync } from 'node:fs';

const sets = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const minSeconds = Number(process.argv[3] || 0.5);

function checksum(tris) {
    let s = 0;
    for (let i = 0; i < tris.length; i += 3) {
        const t = [tris[i], tris[i + 1], tris[i + 2]].sort((a, b) => a - b);
        s = (s + Math.imul(Math.imul(t[0] + 1, t[1] + 1), t[2] + 1)) >>> 0;
    }
    return s;
}

const out = [];
for (const set of sets) {
    const coords = Float64Array.from(set.coords);
    let d = new Delaunator(coords);
    const warmEnd = process.hrtime.bigint() + BigInt(Math.round(minSeconds * 0.3e9));
    while (process.hrtime.bigint() < warmEnd) d = new Delaunator(coords);
    let calls = 0;
    const t0 = process.hrtime.bigint();
    const end = t0 + BigInt(Math.round(minSeconds * 1e9));
    let t1 = t0;
    while (t1 < end || calls === 0) {
        d = new Delaunator(coords);
        ++calls;
        t1 = process.hrtime.bigint();
    }
    out.push({ name: set.name, seconds: Number(t1 - t0) / 1e9 / calls, calls,
               triangles: d.triangles.length / 3, checksum: checksum(d.triangles) });
}
process.stdout.write(JSON.stringify(out) + '\n');
