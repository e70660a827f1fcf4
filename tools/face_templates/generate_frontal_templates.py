#!/usr/bin/env python3
"""Writes face/face_templates_frontal.cpp: the nine frontal pose templates of the face model.

T0 (the straight pose) and the header of every template (keys, ratio, scales, midline) are
fixed numbers of the program and are written exactly as they stand here. The points of T1, T2,
T3, T7 and T8 are made by this script; T4, T5 and T6 are the mirror images of T2, T1 and T8.

The head model
--------------
T0's points are laid out in a face plane (units of the face scale S, x to the image's right,
y down the face): outer eye corners at x = -D/2 and +D/2 with D = 1 / T0's scale, the nose
key point on the midline at NOSE_Y, the mouth corners at MOUTH_Y, MOUTH_WIDTH apart, the chin
at NOSE_Y / T0's ratio, and the contour slots at the heights the key-point fit gives them (its
midline points between the eye-mouth line, the mouth line and the chin).

Each point then gets a depth z towards the viewer: the face surface is an elliptic cylinder,
z = FACE_DEPTH * sqrt(1 - (x / w)^2), w the face's half width at that height (from T0's
contour widths); eyes sit EYE_INSET behind it, brows BROW_RAISE in front, lips LIP_RAISE in
front, the nose points on a wedge rising to NOSE_TIP_DEPTH at the tip, the nose bridge (the
midline's top) at BRIDGE_DEPTH, the contour on the surface's edge (z = 0).

A pose turns the head by the yaw (about the vertical axis; positive takes the nose to the
image's right), then tilts it by the pitch (about the horizontal axis; positive lifts what is
nearer to the viewer), and projects orthographically. For every ring template the yaw and
pitch are searched (a coarse grid, then finer grids around the best) so that the projected face
gives the template's turn key, its head ratio and its midline (the nose bridge's share of the
outer eye-corner line, from the left corner) as closely as the rigid model allows. A key of
-1 or 1 (turn) or a ratio at its bound asks only to be reached, by the gentlest pose that
does. T3 and T7 are not turned. A rigid head cannot give T1's turn and midline together (its
nose would have to reach the eye corner while its bridge stays near the middle); the search
weighs the turn more, and each template's comment in the output says what its pose gives.

The projected points are then written in the template frames exactly as the fits read them
back, with S = (outer eye-corner distance) x max(scaleLeft, scaleRight) of the header, and
the contour widths measured along the eye line from the midline the key-point fit draws
(through its midline top and the chin).

Run: python3 tools/face_templates/generate_frontal_templates.py > face/face_templates_frontal.cpp
"""

import math
import sys

# ---- fixed numbers -------------------------------------------------------------------------

HEADERS = [  # keyTurn, keyVertical, ratio, scaleLeft, scaleRight, midline (as written)
    ("0", "0", "0.343930636", "0.281368821", "0.281368821", "0.5"),
    ("-1", "0.033714086", "0.332335329", "0.224043716", "0.31147541", "0.393442623"),
    ("-1", "0.792316928", "0.071428571", "0.206730769", "0.3125", "0.331730769"),
    ("0", "1", "0", "0.281368821", "0.281368821", "0.5"),
    ("1", "0.792316928", "0.071428571", "0.3125", "0.206730769", "0.668269231"),
    ("1", "0.033714086", "0.332335329", "0.31147541", "0.224043716", "0.606557377"),
    ("0.497487437", "-0.531302463", "0.504983389", "0.301507538", "0.236180905", "0.592964824"),
    ("0", "-1", "0.647058824", "0.281368821", "0.281368821", "0.5"),
    ("-0.497487437", "-0.531302463", "0.504983389", "0.236180905", "0.301507538", "0.407035176"),
]

T0 = {
    "contourWidth": ["2.837837838", "2.77027027", "2.675675676", "2.513513514", "2.337837838", "2.081081081",
                     "1.72972973", "1.297297297", "0.77027027", "0", "0.77027027", "1.297297297", "1.72972973",
                     "2.081081081", "2.337837838", "2.513513514", "2.675675676", "2.77027027", "2.837837838"],
    "eye": [("0", "0"), ("0.959459459", "0.067567568"), ("0.243243243", "-0.175675676"),
            ("0.689189189", "-0.148648649"), ("0.243243243", "0.175675676"), ("0.689189189", "0.175675676")],
    "iris": [("0.459459459", "0"), ("0.256756757", "0"), ("0", "-0.256756757")],
    "eyebrow": [("1.189189189", "-0.594594595"), ("1.094594595", "-0.72972973"), ("0.486486486", "-0.959459459"),
                ("-0.189189189", "-0.932432432"), ("-0.459459459", "-0.635135135"), ("-0.189189189", "-0.77027027"),
                ("0.486486486", "-0.72972973"), ("1.094594595", "-0.513513514")],
    "nose": [("0", "0"), ("-0.621621622", "-0.256756757"), ("-0.783783784", "0"), ("-0.540540541", "0.324324324"),
             ("0", "0.378378378"), ("0.540540541", "0.324324324"), ("0.783783784", "0"),
             ("0.621621622", "-0.256756757")],
    "closedMouth": [("0", "0"), ("1", "0"),
                    ("0.164556962", "-0.189189189"), ("0.335443038", "-0.297297297"), ("0.5", "-0.202702703"),
                    ("0.664556962", "-0.297297297"), ("0.835443038", "-0.189189189"),
                    ("0.164556962", "0"), ("0.335443038", "0"), ("0.5", "0"), ("0.664556962", "0"),
                    ("0.835443038", "0"),
                    ("0.164556962", "0"), ("0.335443038", "0"), ("0.5", "0"), ("0.664556962", "0"),
                    ("0.835443038", "0"),
                    ("0.164556962", "0.310810811"), ("0.335443038", "0.486486486"), ("0.5", "0.540540541"),
                    ("0.664556962", "0.486486486"), ("0.835443038", "0.310810811")],
    "openMouth": [("0", "0"), ("1", "0"),
                  ("0.166666667", "-0.081081081"), ("0.333333333", "-0.121621622"), ("0.5", "-0.094594595"),
                  ("0.666666667", "-0.121621622"), ("0.833333333", "-0.081081081"),
                  ("0.166666667", "0.054054054"), ("0.333333333", "0.094594595"), ("0.5", "0.121621622"),
                  ("0.666666667", "0.094594595"), ("0.833333333", "0.054054054"),
                  ("0.166666667", "0.189189189"), ("0.333333333", "0.310810811"), ("0.5", "0.364864865"),
                  ("0.666666667", "0.310810811"), ("0.833333333", "0.189189189"),
                  ("0.166666667", "0.5"), ("0.333333333", "0.810810811"), ("0.5", "0.891891892"),
                  ("0.666666667", "0.810810811"), ("0.833333333", "0.5")],
}

# ---- the head model (units of S) -----------------------------------------------------------

NOSE_Y = 1.6          # nose key point below the eye line
MOUTH_Y = 2.9         # mouth corners below the eye line
MOUTH_WIDTH = 2.1     # between the mouth corners
FACE_DEPTH = 1.5      # the face surface's depth on the midline
EYE_INSET = 0.45      # eyes behind the surface
BROW_RAISE = 0.1      # brows in front of it
LIP_RAISE = 0.25      # lips in front of it, at the mouth's middle
BRIDGE_DEPTH = 1.45   # the nose bridge at eye height
NOSE_TIP_DEPTH = 2.9  # the nose tip
NOSE_WING_DEPTH = 1.9 # the nose wings


def fnum(s):
    return float(s)


RATIO0 = fnum(HEADERS[0][2])
D = 1.0 / fnum(HEADERS[0][3])
CHIN_Y = NOSE_Y / RATIO0
CONTOUR_W = [fnum(v) for v in T0["contourWidth"]]


def contour_heights():
    """Heights of the contour slots on the midline, as the key-point fit places them upright."""
    xa, xl, c, m = MOUTH_Y / 2, MOUTH_Y, CHIN_Y, 0.0
    return [(xa + 2 * m) / 3, (2 * xa + m) / 3, xa, (xa + xl) / 2, xl, (c + 3 * xl) / 4, (xl + c) / 2,
            (7 * c + 3 * xl) / 10, (xl + 9 * c) / 10, c,
            (xl + 9 * c) / 10, (7 * c + 3 * xl) / 10, (c + xl) / 2, (c + 3 * xl) / 4, xl, (xl + xa) / 2, xa,
            (2 * xa + m) / 3, (xa + 2 * m) / 3]


CONTOUR_Y = contour_heights()


def half_width(y):
    """The face's half width at a height, from T0's contour (left half, slots 0 - 9)."""
    ys, ws = CONTOUR_Y[:10], CONTOUR_W[:10]
    if y <= ys[0]:
        return ws[0]
    for k in range(9):
        if ys[k] <= y <= ys[k + 1]:
            t = (y - ys[k]) / (ys[k + 1] - ys[k]) if ys[k + 1] > ys[k] else 0
            return max(ws[k] + t * (ws[k + 1] - ws[k]), 0.3)
    return 0.3


def surface(x, y):
    w = half_width(y)
    return FACE_DEPTH * math.sqrt(max(0.0, 1 - (x / w) ** 2))


def build_head():
    """The 3-D points by name: lists in template order, left and right groups separately."""
    pts = {}
    left0, right0 = (-D / 2, 0.0), (D / 2, 0.0)

    def side_group(entries, origin, sign, dz):
        out = []
        for tx, ty in entries:
            x = origin[0] + sign * fnum(tx)
            y = origin[1] + fnum(ty)
            out.append((x, y, surface(x, y) + dz))
        return out

    pts["leftEye"] = side_group(T0["eye"], left0, 1, -EYE_INSET)
    pts["rightEye"] = side_group(T0["eye"], right0, -1, -EYE_INSET)
    pts["leftEyebrow"] = side_group(T0["eyebrow"], left0, 1, BROW_RAISE)
    pts["rightEyebrow"] = side_group(T0["eyebrow"], right0, -1, BROW_RAISE)
    # Iris: the pupil on the eye, the two edge points on a disc facing the viewer.
    for name, origin, sign in (("leftIris", left0, 1), ("rightIris", right0, -1)):
        px = origin[0] + sign * fnum(T0["iris"][0][0])
        py = origin[1] + fnum(T0["iris"][0][1])
        pz = surface(px, py) - EYE_INSET + 0.15
        pupil = (px, py, pz)
        edges = [(px + sign * fnum(tx), py + fnum(ty), pz) for tx, ty in T0["iris"][1:]]
        pts[name] = [pupil] + edges
    # Nose: the tip in front, the ring falling back towards the wings.
    nose = []
    for k, (tx, ty) in enumerate(T0["nose"]):
        x, y = fnum(tx), NOSE_Y + fnum(ty)
        if k == 0:
            z = NOSE_TIP_DEPTH
        else:
            reach = min(1.0, abs(x) / 0.783783784)
            z = NOSE_TIP_DEPTH - (NOSE_TIP_DEPTH - NOSE_WING_DEPTH) * reach - 0.3 * max(0.0, fnum(ty))
        nose.append((x, y, z))
    pts["nose"] = nose
    for name in ("closedMouth", "openMouth"):
        mouth = []
        for tx, ty in T0[name]:
            x = -MOUTH_WIDTH / 2 + fnum(tx) * MOUTH_WIDTH
            y = MOUTH_Y + fnum(ty)
            bulge = LIP_RAISE * (1 - (2 * fnum(tx) - 1) ** 2)
            mouth.append((x, y, surface(x, y) + bulge))
        pts[name] = mouth
    contour = []
    for k in range(19):
        sign = -1 if k <= 9 else 1
        x = sign * CONTOUR_W[k]
        y = CONTOUR_Y[k]
        contour.append((x, y, surface(0, y) if k == 9 else 0.0))
    pts["contour"] = contour
    pts["bridge"] = [(0.0, 0.0, BRIDGE_DEPTH)]
    return pts


HEAD = build_head()

# ---- projection and measurements -----------------------------------------------------------


def project(p, yaw, pitch):
    x, y, z = p
    cy, sy = math.cos(yaw), math.sin(yaw)
    x1, z1 = x * cy + z * sy, -x * sy + z * cy
    cp, sp = math.cos(pitch), math.sin(pitch)
    return (x1, y * cp - z1 * sp)


def project_head(yaw, pitch):
    return {name: [project(p, yaw, pitch) for p in group] for name, group in HEAD.items()}


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def measures(face):
    """Raw turn (unclamped), signed head ratio and the bridge's share from the left corner."""
    A, B = face["leftEye"][0], face["rightEye"][0]
    N, C = face["nose"][0], face["contour"][9]
    ab = sub(B, A)
    r2 = dot(ab, ab)
    turn = 2 * dot(sub(N, A), ab) / r2 - 1
    ratio = cross(ab, sub(N, A)) / cross(ab, sub(C, A))
    bridge = dot(sub(face["bridge"][0], A), ab) / r2
    return turn, ratio, bridge


def pose_error(header, yaw, pitch):
    kt, ratio_key, mid = fnum(header[0]), fnum(header[2]), fnum(header[5])
    turn, ratio, bridge = measures(project_head(yaw, pitch))
    if kt <= -1:
        e_turn = max(0.0, turn + 1)
    elif kt >= 1:
        e_turn = max(0.0, 1 - turn)
    else:
        e_turn = turn - kt
    e_ratio = max(0.0, ratio_key - ratio) if ratio_key >= 0.647058824 else ratio - ratio_key
    # The small last term picks the gentlest pose among those that reach a bound.
    return e_turn ** 2 + (e_ratio / 0.3) ** 2 + 0.5 * (bridge - mid) ** 2 + 1e-6 * (yaw ** 2 + pitch ** 2)


def search_pose(header):
    turned = fnum(header[0]) != 0
    best = (float("inf"), 0.0, 0.0)
    step = math.radians(2.0)
    yaws = [i * step for i in range(-40, 41)] if turned else [0.0]
    pitches = [i * step for i in range(-35, 36)]
    for yaw in yaws:
        for pitch in pitches:
            err = pose_error(header, yaw, pitch)
            if err < best[0]:
                best = (err, yaw, pitch)
    for fine in (math.radians(0.25), math.radians(0.02)):
        _, y0, p0 = best
        for i in range(-10, 11):
            yaw = y0 + i * fine if turned else 0.0
            for j in range(-10, 11):
                pitch = p0 + j * fine
                err = pose_error(header, yaw, pitch)
                if err < best[0]:
                    best = (err, yaw, pitch)
    return best


# ---- template frames -----------------------------------------------------------------------


def template_points(header, yaw, pitch):
    face = project_head(yaw, pitch)
    E0, E1 = face["leftEye"][0], face["rightEye"][0]
    d = math.dist(E0, E1)
    e = ((E0[0] - E1[0]) / d, (E0[1] - E1[1]) / d)   # from the right eye towards the left one
    n = (-e[1], e[0])                                  # e turned by +pi/2: up the face
    S = d * max(fnum(header[3]), fnum(header[4]))

    def left_frame(p, origin):
        v = sub(p, origin)
        return (-dot(v, e) / S, -dot(v, n) / S)

    def right_frame(p, origin):
        v = sub(p, origin)
        return (dot(v, e) / S, -dot(v, n) / S)

    out = {}
    out["leftEye"] = [left_frame(p, E0) for p in face["leftEye"]]
    out["rightEye"] = [right_frame(p, E1) for p in face["rightEye"]]
    out["leftEyebrow"] = [left_frame(p, E0) for p in face["leftEyebrow"]]
    out["rightEyebrow"] = [right_frame(p, E1) for p in face["rightEyebrow"]]
    li, ri = face["leftIris"], face["rightIris"]
    out["leftIris"] = [left_frame(li[0], E0)] + [left_frame(p, li[0]) for p in li[1:]]
    out["rightIris"] = [right_frame(ri[0], E1)] + [right_frame(p, ri[0]) for p in ri[1:]]
    N = face["nose"][0]
    out["nose"] = [left_frame(p, N) for p in face["nose"]]
    for name in ("closedMouth", "openMouth"):
        M1, M2 = face[name][0], face[name][1]
        W = sub(M2, M1)
        # p - M1 = tx W - S ty n: two equations in tx and ty.
        det = W[0] * (-S * n[1]) - W[1] * (-S * n[0])
        pts = []
        for p in face[name]:
            v = sub(p, M1)
            tx = (v[0] * (-S * n[1]) - v[1] * (-S * n[0])) / det
            ty = (W[0] * v[1] - W[1] * v[0]) / det
            pts.append((tx, ty))
        pts[0], pts[1] = (0.0, 0.0), (1.0, 0.0)
        out[name] = pts
    # Contour widths along e from the midline the key-point fit draws through M and the chin.
    c = fnum(header[5])
    side = 1 if fnum(header[0]) < 0 else 0
    M = (E1[0] + c * (E0[0] - E1[0]), E1[1] + c * (E0[1] - E1[1])) if side else \
        (E0[0] + c * (E1[0] - E0[0]), E0[1] + c * (E1[1] - E0[1]))
    C = face["contour"][9]
    mdir = sub(C, M)
    widths = []
    for k, p in enumerate(face["contour"]):
        # p = M + s mdir + w e  ->  w = cross(mdir, p - M) / cross(mdir, e)
        w = cross(mdir, sub(p, M)) / cross(mdir, e) / S
        widths.append(w if k <= 9 else -w)
    widths[9] = 0.0
    out["contourWidth"] = widths
    return out


def symmetrise(t):
    """Averages a template with its mirror image, for the poses that are not turned."""
    m = mirror(t)
    avg = {}
    for key, value in t.items():
        if key == "contourWidth":
            avg[key] = [(a + b) / 2 for a, b in zip(value, m[key])]
        else:
            avg[key] = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in zip(value, m[key])]
    return avg


def mirror(t):
    m = {"contourWidth": list(reversed(t["contourWidth"]))}
    for a, b in (("leftEye", "rightEye"), ("leftIris", "rightIris"), ("leftEyebrow", "rightEyebrow")):
        m[a], m[b] = list(t[b]), list(t[a])
    m["nose"] = [t["nose"][0]] + [(-t["nose"][8 - k][0], t["nose"][8 - k][1]) for k in range(1, 8)]
    for name in ("closedMouth", "openMouth"):
        src = t[name]
        rows = [src[0], src[1]]
        for row in range(2, 22, 5):
            rows += [(1 - src[row + 4 - k][0], src[row + 4 - k][1]) for k in range(5)]
        m[name] = rows
    return m


def rounded(t):
    """Nine decimals, as the table is written; mirroring rounded numbers stays exact."""
    r = {"contourWidth": [round(v, 9) + 0.0 for v in t["contourWidth"]]}
    for key, value in t.items():
        if key != "contourWidth":
            r[key] = [(round(x, 9) + 0.0, round(y, 9) + 0.0) for x, y in value]
    return r


# ---- output --------------------------------------------------------------------------------

FIELDS = ["leftEye", "rightEye", "leftIris", "rightIris", "leftEyebrow", "rightEyebrow", "nose", "closedMouth",
          "openMouth"]


def text(v):
    if isinstance(v, str):
        return v
    s = f"{v:.9f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def emit(index, header, t, note):
    lines = [f"    // T{index}: {note}", "    {"]
    lines.append("        " + ", ".join(header) + ",")
    lines.append("        {" + ", ".join(text(v) for v in t["contourWidth"]) + "},")
    for name in FIELDS:
        pts = ", ".join("{" + text(x) + ", " + text(y) + "}" for x, y in t[name])
        lines.append(f"        {{{pts}}}, // {name}")
    lines.append("    },")
    return "\n".join(lines)


def main():
    t0 = {key: value for key, value in T0.items() if key not in ("eye", "iris", "eyebrow")}
    for side in ("left", "right"):
        t0[side + "Eye"], t0[side + "Iris"], t0[side + "Eyebrow"] = T0["eye"], T0["iris"], T0["eyebrow"]
    templates = {0: (t0, "the straight pose")}
    for index in (1, 2, 3, 7, 8):
        header = HEADERS[index]
        err, yaw, pitch = search_pose(header)
        t = template_points(header, yaw, pitch)
        if fnum(header[0]) == 0:
            t = symmetrise(t)
        turn, ratio, bridge = measures(project_head(yaw, pitch))
        note = (f"yaw {math.degrees(yaw):.2f} deg, pitch {math.degrees(pitch):.2f} deg; the projection gives "
                f"turn {max(-1.0, min(1.0, turn)):.3f}, ratio {ratio:.3f}, bridge share {bridge:.3f}")
        templates[index] = (rounded(t), note)
    for index, source in ((4, 2), (5, 1), (6, 8)):
        templates[index] = (mirror(templates[source][0]), f"the mirror image of T{source}")

    out = sys.stdout
    out.write("// The nine frontal pose templates. Generated by tools/face_templates/generate_frontal_templates.py,\n")
    out.write("// which describes the head model and the poses; edit the generator, not this file.\n")
    out.write("#include \"face/face_templates.h\"\n\n")
    out.write("// clang-format off\n")
    out.write("const FACE_TEMPLATE FrontalTemplates[FRONTAL_TEMPLATE_COUNT] = {\n")
    for index in range(9):
        t, note = templates[index]
        out.write(emit(index, HEADERS[index], t, note) + "\n")
    out.write("};\n")
    out.write("// clang-format on\n")


if __name__ == "__main__":
    main()
