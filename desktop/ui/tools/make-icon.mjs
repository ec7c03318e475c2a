// Draws the product icon (a white "Q" on a blue rounded square, 1254 × 1254 pixels) into
// public/assets under the fixed name the page and the shell refer to.
//   node tools/make-icon.mjs
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const SIZE = 1254;
const root = join(dirname(fileURLToPath(import.meta.url)), "..");

const clamp = (v) => Math.max(0, Math.min(1, v));

// Signed distance of a rounded square, a ring and a capsule; coverage from a 1 px soft edge.
function roundedSquare(x, y, half, radius) {
  const qx = Math.abs(x) - half + radius;
  const qy = Math.abs(y) - half + radius;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - radius;
}
function capsule(x, y, ax, ay, bx, by, r) {
  const px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const t = clamp((px * dx + py * dy) / (dx * dx + dy * dy));
  return Math.hypot(px - dx * t, py - dy * t) - r;
}

const c = SIZE / 2;
const rows = [];
for (let j = 0; j < SIZE; j++) {
  const row = Buffer.alloc(1 + SIZE * 4);
  for (let i = 0; i < SIZE; i++) {
    const x = i + 0.5 - c, y = j + 0.5 - c;
    const bg = clamp(0.5 - roundedSquare(x, y, c - 2, SIZE * 0.225));
    const t = (i + j) / (2 * SIZE);
    let r = 0x4a + (0x24 - 0x4a) * t, g = 0x78 + (0x49 - 0x78) * t, b = 0xf2 + (0xc4 - 0xf2) * t;
    const ringDist = Math.abs(Math.hypot(x, y + SIZE * 0.02) - SIZE * 0.235) - SIZE * 0.062;
    const tail = capsule(x, y, SIZE * 0.07, SIZE * 0.1, SIZE * 0.25, SIZE * 0.28, SIZE * 0.058);
    const white = clamp(0.5 - Math.min(ringDist, tail));
    r += (255 - r) * white; g += (255 - g) * white; b += (255 - b) * white;
    const o = 1 + i * 4;
    row[o] = Math.round(r); row[o + 1] = Math.round(g); row[o + 2] = Math.round(b); row[o + 3] = Math.round(bg * 255);
  }
  rows.push(row);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let k = n;
  for (let s = 0; s < 8; s++) k = k & 1 ? 0xedb88320 ^ (k >>> 1) : k >>> 1;
  return k >>> 0;
});
function crc32(buf) {
  let crc = 0xffffffff;
  for (const byte of buf) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0); header.writeUInt32BE(SIZE, 4);
header[8] = 8; header[9] = 6; // 8-bit RGBA
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk("IHDR", header),
  chunk("IDAT", deflateSync(Buffer.concat(rows), { level: 9 })),
  chunk("IEND", Buffer.alloc(0)),
]);
writeFileSync(join(root, "public/assets/quorvel-icon-q2YBt-Ds.png"), png);
