#!/usr/bin/env node
// Draws the toolbar and store icons (src/icons/icon-N.png): a blue rounded
// square with a white page whose corner is folded. Run again after a change
// here; the PNGs are kept in the source tree.
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(size, pixel) {
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) Buffer.from(pixel(x + 0.5, y + 0.5, size)).copy(row, 1 + x * 4);
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
    chunk("IDAT", deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]);
}
function pixel(x, y, size) {
  const u = x / size, v = y / size;
  const r = 0.18; // corner radius of the square
  const cx = Math.min(Math.max(u, r), 1 - r), cy = Math.min(Math.max(v, r), 1 - r);
  if ((u - cx) ** 2 + (v - cy) ** 2 > r * r) return [0, 0, 0, 0];
  const blue = [31, 92, 168, 255];
  const inPage = u > 0.27 && u < 0.73 && v > 0.18 && v < 0.82 && (0.73 - u) + (v - 0.18) > 0.16;
  if (!inPage) return blue;
  if (u > 0.57 && v < 0.34) return [200, 220, 245, 255]; // the folded corner
  const line = u > 0.35 && u < 0.65 && [0.45, 0.56, 0.67].some((l) => Math.abs(v - l) < 0.03);
  return line ? blue : [255, 255, 255, 255];
}
for (const size of [16, 32, 48, 128]) {
  writeFileSync(new URL(`../src/icons/icon-${size}.png`, import.meta.url), png(size, pixel));
}
