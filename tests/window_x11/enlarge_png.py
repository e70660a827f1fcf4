# enlarge_png.py <photo.png> <out.png> <side>: the 8-bit RGB photo (not interlaced) enlarged to
# side x side by repeating its pixels, for saves that take long enough to be interrupted.
import struct
import sys
import zlib

source, target, side = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, 'rb').read()
pos, packed, width, height = 8, b'', 0, 0
while pos < len(data):
    length, = struct.unpack('>I', data[pos:pos + 4])
    kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
        if depth != 8 or colour != 2 or interlace != 0:
            sys.exit('only 8-bit RGB photos that are not interlaced')
    elif kind == b'IDAT':
        packed += body
    pos += 12 + length
raw, stride = zlib.decompress(packed), width * 3
rows, previous, at = [], bytearray(stride), 0
for _ in range(height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = previous[i]
        c = previous[i - 3] if i >= 3 else 0
        if kind == 1:
            line[i] = (line[i] + a) & 255
        elif kind == 2:
            line[i] = (line[i] + b) & 255
        elif kind == 3:
            line[i] = (line[i] + ((a + b) >> 1)) & 255
        elif kind == 4:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    previous = line
columns = [x * width // side for x in range(side)]
made = {}


def row(y):
    source_row = y * height // side
    if source_row not in made:
        line = rows[source_row]
        made[source_row] = b'\0' + b''.join(line[3 * x:3 * x + 3] for x in columns)
    return made[source_row]


packer = zlib.compressobj(1)
body = b''.join(packer.compress(row(y)) for y in range(side)) + packer.flush()


def chunk(kind, content):
    return struct.pack('>I', len(content)) + kind + content + struct.pack('>I', zlib.crc32(kind + content))


with open(target, 'wb') as out:
    out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)) +
              chunk(b'IDAT', body) + chunk(b'IEND', b''))
