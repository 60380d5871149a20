#!/usr/bin/env python3
"""Draws the program's icon: a white envelope on a blue screen of a small
computer, in the 16 standard colours, as one 32x32 and one 16x16 image.
Writes pellwyn.ico beside this script."""
import os
import struct

PALETTE = [  # the 16 standard VGA colours, as (r, g, b)
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, SILVER, BLUE, YELLOW, WHITE = 0, 4, 8, 7, 12, 11, 15


def draw(size):
    """Returns rows (top first) of palette indices, None meaning transparent."""
    s = size / 32.0
    px = [[None] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[y][x] = colour

    rect(2, 3, 30, 24, GREY)        # monitor frame
    rect(4, 5, 28, 22, NAVY)        # screen
    rect(12, 24, 20, 27, GREY)      # stand
    rect(7, 27, 25, 29, SILVER)     # foot
    rect(7, 8, 25, 19, WHITE)       # envelope
    # the envelope's flap: a V from the top corners to the middle
    for x in range(int(7 * s), int(25 * s)):
        mid = 16 * s
        y = int(8 * s + (mid - abs(x + 0.5 - mid)) * 0.5)
        if 0 <= y < size:
            px[y][x] = BLUE
    rect(23, 4, 29, 8, YELLOW)      # the "sent" spark
    return px


def image(size):
    px = draw(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor = b''
    mask = b''
    mask_row = ((size + 31) // 32) * 4
    for row in reversed(px):
        nibbles = [c if c is not None else BLACK for c in row]
        xor += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        out = bytearray(mask_row)
        for x, c in enumerate(row):
            if c is None:
                out[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(out)
    return header + palette + xor + mask


def main():
    images = [image(32), image(16)]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, img in zip((32, 16), images):
        data += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    data += b''.join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pellwyn.ico')
    with open(path, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
