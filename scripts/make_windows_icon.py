#!/usr/bin/env python3
"""Draws the program's gear (as ui/app_icon.cpp paints it) into src/ui/windows/gearwick.ico, the icon the
Windows program carries in its resources: 32-bit images of 16 to 128 pixels, no library needed."""
import math
import struct
import sys

TEETH, OUTER, INNER, HOLE, HUB = 10, 29.0, 23.0, 9.0, 4.0
EDGE = (0x1e, 0x2a, 0x36)
STEEL_FROM, STEEL_TO = (0x9f, 0xb4, 0xc8), (0x3c, 0x54, 0x68)
AMBER = (0xe8, 0xa3, 0x17)


def outline():
    points = []
    tooth = 2 * math.pi / TEETH
    for i in range(TEETH):
        for fraction, radius in ((0.0, INNER), (0.12, OUTER), (0.38, OUTER), (0.5, INNER)):
            angle = tooth * (i + fraction)
            points.append((32 + radius * math.cos(angle), 32 + radius * math.sin(angle)))
    return points


GEAR = outline()


def inside(x, y):
    crossings = False
    n = len(GEAR)
    for i in range(n):
        (x1, y1), (x2, y2) = GEAR[i], GEAR[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            crossings = not crossings
    return crossings


def edge_distance(x, y):
    best = 1e9
    n = len(GEAR)
    for i in range(n):
        (x1, y1), (x2, y2) = GEAR[i], GEAR[(i + 1) % n]
        dx, dy = x2 - x1, y2 - y1
        length = dx * dx + dy * dy
        t = 0 if length == 0 else max(0, min(1, ((x - x1) * dx + (y - y1) * dy) / length))
        best = min(best, math.hypot(x - x1 - t * dx, y - y1 - t * dy))
    return best


def colour_at(x, y):
    """The colour at a point of the 64-unit square, or None where it is transparent."""
    r = math.hypot(x - 32, y - 32)
    if r <= HUB + 0.5:
        return EDGE if r > HUB - 0.5 else AMBER
    near_edge = min(edge_distance(x, y), abs(r - HOLE))
    if near_edge <= 0.75:
        return EDGE
    if inside(x, y) and r > HOLE:
        t = max(0.0, min(1.0, (x + y) / 128))
        return tuple(round(a + (b - a) * t) for a, b in zip(STEEL_FROM, STEEL_TO))
    return None


def image(size, samples=4):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * 64 / size
                    y = (py + (sy + 0.5) / samples) * 64 / size
                    c = colour_at(x, y)
                    if c:
                        total[0] += c[0]
                        total[1] += c[1]
                        total[2] += c[2]
                        total[3] += 1
            n = samples * samples
            a = total[3]
            row.append((0, 0, 0, 0) if a == 0 else (total[2] // a, total[1] // a, total[0] // a, 255 * a // n))
        rows.append(row)
    # A DIB in an icon: bottom-up rows of BGRA, then the AND mask (all zero: alpha decides).
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(v for p in row for v in p) for row in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def main(out):
    sizes = [16, 24, 32, 48, 64, 128]
    images = [image(s) for s in sizes]
    data = struct.pack('<HHH', 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'src/ui/windows/gearwick.ico')
