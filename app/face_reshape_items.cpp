// The item tables of the reshape settings: which warp each setting makes, where and how far.
#include "app/face_reshape_items.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using P = LandmarkPoint;

CVector V(const P& p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

CVector Diff(const P& a, const P& b)
{
    return V(a) - V(b);
}

double Dist(const P& a, const P& b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Integer mean of two points, truncating towards zero.
P Mid(const P& a, const P& b)
{
    return {static_cast<std::int32_t>((std::int64_t{a.x} + b.x) / 2),
            static_cast<std::int32_t>((std::int64_t{a.y} + b.y) / 2)};
}

// p + rint(k × v), per coordinate, half to even.
P Plus(const P& p, double k, const CVector& v)
{
    return {p.x + static_cast<std::int32_t>(std::nearbyint(k * v.x)),
            p.y + static_cast<std::int32_t>(std::nearbyint(k * v.y))};
}

// A unit vector with a direction, else none.
bool Usable(const CVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && (v.x != 0 || v.y != 0);
}

std::int32_t AmountOf(std::int32_t v)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(std::int64_t{v}), 100));
}

double Sign(std::int32_t v)
{
    return v > 0 ? 1.0 : -1.0;
}

CIRCLE_MOVE_ITEM Move(const P& c, const CVector& direction, double radius, double maxShift, std::int32_t amount)
{
    CIRCLE_MOVE_ITEM item;
    item.x = c.x;
    item.y = c.y;
    item.direction = direction;
    item.radius = radius;
    item.maxShift = maxShift;
    item.amount = amount;
    return item;
}

CIRCLE_SIZE_ITEM Size(const P& c, double radius, double scale, std::int32_t amount)
{
    return {c.x, c.y, radius, scale, amount};
}

void Frontal(FACE_RESHAPE_ITEMS& items, const CFace& face, const RESHAPE_VALUES& r)
{
    const P* p = face.frontalPoints;
    const CVector H = face.measures.rightAxis;
    const CVector U = face.measures.upAxis;
    const bool axes = Usable(H) && Usable(U);
    const double wL = face.measures.leftEyeWidth, wR = face.measures.rightEyeWidth;

    if (const std::int32_t v = r.enlarge_l)
        items.Add(Size(p[47], 1.5 * std::max(Dist(p[47], p[35]), Dist(p[47], p[36])), v > 0 ? 1.2 : 0.8,
                       AmountOf(v)));
    if (const std::int32_t v = r.enlarge_r)
        items.Add(Size(p[50], 1.5 * std::max(Dist(p[50], p[41]), Dist(p[50], p[42])), v > 0 ? 1.2 : 0.8,
                       AmountOf(v)));
    if (const std::int32_t v = r.corner_lift_l; v != 0 && axes)
        items.Add(Move(p[35], Sign(v) * U, wL, (v > 0 ? 0.1 : 0.05) * wL, AmountOf(v)));
    if (const std::int32_t v = r.corner_lift_r; v != 0 && axes)
        items.Add(Move(p[41], Sign(v) * U, wR, (v > 0 ? 0.1 : 0.05) * wR, AmountOf(v)));
    if (const std::int32_t v = r.slim_tip) {
        const P m1 = Mid(p[53], p[55]), m2 = Mid(p[53], p[59]);
        const double r1 = Dist(m1, p[53]), r2 = Dist(m2, p[53]);
        items.Add(Move(m1, Sign(v) * Diff(p[53], p[55]), r1, 0.25 * r1, AmountOf(v)));
        items.Add(Move(m2, Sign(v) * Diff(p[53], p[59]), r2, 0.25 * r2, AmountOf(v)));
    }
    if (const std::int32_t v = r.slim_nose) {
        const double r1 = Dist(p[55], p[57]), r2 = Dist(p[59], p[57]);
        items.Add(Move(p[55], Sign(v) * Diff(p[53], p[55]), r1, 0.1 * r1, AmountOf(v)));
        items.Add(Move(p[59], Sign(v) * Diff(p[53], p[59]), r2, 0.1 * r2, AmountOf(v)));
    }
    if (const std::int32_t v = r.smile) {
        CVector M;
        if (UnitVectorBetween(V(p[61]), V(p[62]), M) && (v > 0 || axes)) {
            const double r1 = Dist(p[61], p[56]), r2 = Dist(p[62], p[58]);
            const P c1 = Plus(p[61], -0.5 * r1, M), c2 = Plus(p[62], 0.5 * r2, M);
            items.Add(Move(c1, v > 0 ? Diff(p[2], c1) : -U, r1, 0.1 * r1, AmountOf(v)));
            items.Add(Move(c2, v > 0 ? Diff(p[16], c2) : -U, r2, 0.1 * r2, AmountOf(v)));
        }
    }
    if (const std::int32_t v = r.slim_jaw; v != 0 && axes) {
        items.Add(Move(Plus(p[9], -wL, H), Sign(v) * H, wL, 0.1 * wL, AmountOf(v)));
        items.Add(Move(Plus(p[9], wR, H), -Sign(v) * H, wR, 0.1 * wR, AmountOf(v)));
    }
    if (const std::int32_t v = r.slim_face; v != 0 && axes) {
        // Each side: a band from the upper contour down past the jaw, both ends then set half
        // the band's width along -H (first side) or +H (second side). So the band reaches one
        // and a half widths beyond the cheek and shifts most half a width outside it: the
        // background is drawn in over the cheek, which is what slims the face.
        const auto band = [&](const P& top0, const P& top1, const P& jaw, const P& cheek, const P& nose, double side) {
            const double radius = Dist(cheek, top1);
            const P a = Mid(top0, top1);
            const P b = Plus(top1, 1.5, Diff(jaw, top1));
            const P shift = Plus(P{}, side * 0.5 * radius, H);
            RECT_CIRCLE_MOVE_ITEM item;
            item.x0 = a.x + shift.x, item.y0 = a.y + shift.y;
            item.x1 = b.x + shift.x, item.y1 = b.y + shift.y;
            item.radius = radius;
            item.direction = Sign(v) * Diff(nose, cheek);
            item.maxShift = 0.075 * Dist(nose, cheek);
            item.amount = AmountOf(v);
            items.Add(item);
        };
        band(p[0], p[2], p[6], p[4], p[55], -1);
        band(p[18], p[16], p[12], p[14], p[59], 1);
    }
}

void Profile(FACE_RESHAPE_ITEMS& items, const CFace& face, const RESHAPE_VALUES& r)
{
    const P* q = face.profilePoints;
    const CVector U = face.measures.upAxis;
    const bool axis = Usable(U);
    const double S = face.measures.faceSize;

    if (const std::int32_t v = r.enlarge)
        items.Add(Size(q[16], 0.5 * S, v > 0 ? 1.3 : 0.8, AmountOf(v)));
    if (const std::int32_t v = r.corner_lift; v != 0 && axis)
        items.Add(Move(q[15], Sign(v) * U, 0.5 * S, (v > 0 ? 0.1 : 0.05) * 0.5 * S, AmountOf(v)));
    if (const std::int32_t v = r.slim_tip)
        items.Add(Size(q[24], Dist(q[30], q[24]), v > 0 ? 0.8 : 1.2, AmountOf(v)));
    if (const std::int32_t v = r.slim_nose) {
        const P n = Mid(q[24], q[25]);
        const double radius = Dist(q[30], q[24]);
        items.Add(Move(n, Sign(v) * Diff(q[30], n), radius, 0.1 * radius, AmountOf(v)));
    }
    if (const std::int32_t v = r.smile) {
        const P from = face.mouthOpen ? Mid(q[38], q[43]) : q[38];
        CVector K;
        if (UnitVectorBetween(V(from), V(q[33]), K) && (v > 0 || axis)) {
            const double radius = Dist(q[33], q[30]);
            items.Add(Move(Plus(q[33], 0.5 * radius, K), v > 0 ? Diff(q[15], q[31]) : -U, radius, 0.1 * radius,
                           AmountOf(v)));
        }
    }
    if (const std::int32_t v = r.slim_jaw) {
        const double radius = Dist(q[5], q[33]);
        items.Add(Move(q[5], Sign(v) * Diff(q[15], q[5]), radius, 0.05 * radius, AmountOf(v)));
    }
}

} // namespace

void MVQCalcFaceReshape(FACE_RESHAPE_ITEMS& items, const CFace& face, const ADJUST_PARAM_RESHAPE& reshape)
{
    if (face.profile)
        Profile(items, face, reshape.values);
    else
        Frontal(items, face, reshape.values);
}
