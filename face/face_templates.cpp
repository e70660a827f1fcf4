#include "face/face_templates.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The two profile templates. The frontal table is generated (face_templates_frontal.cpp).
const PROFILE_TEMPLATE ProfileTemplates[PROFILE_TEMPLATE_COUNT] = {
    {
        0.487467124,
        {{-0.209003215, -2.138263666}, {0.080385852, -0.964630225}, {0.128617363, -0.980707395},
         {0.144694534, -0.466237942}, {0, 0}, {-0.723472669, 0.289389068}, {-3.07073955, -0.096463023}},
        {{0, 0}, {0, 0}, {0.4, 0.4}, {-0.112540193, -0.257234727}, {-1.012861736, -0.064308682},
         {-1.012861736, 0.305466238}, {-0.852090032, 0.530546624}, {-0.675241158, 0.594855305},
         {-0.128617363, 0.305466238}},
        {{0, 0}, {0.36977492, 0}, {0.144694534, -0.112540193}, {0.289389068, -0.225080386},
         {0.144694534, 0.144694534}, {0.289389068, 0.225080386}},
        {{0.321543408, 0}, {0.048231511, 0}, {0, -0.225080386}},
        {{0.675241158, -0.852090032}, {0.578778135, -1.093247588}, {0.337620579, -1.109324759},
         {0.048231511, -0.916398714}, {-0.096463023, -0.594855305}, {0.048231511, -0.675241158},
         {0.337620579, -0.884244373}, {0.578778135, -0.77170418}},
        {{0, 0}, {0.365854, -0.000392}, {0.707317, -0.028625}, {1, 0}, {0.926829, 0.189789}, {0.707317, 0.22861},
         {0.268293, 0.290173}, {0.585366, 0.539566}, {0.853659, 0.701121}, {0.829268, 0.464277}},
        {{0, 0}, {0.4, -0.032154}, {0.78, -0.006431}, {1, 0}, {0.94, 0.125402}, {0.78, 0.21865}, {0.52, 0.151125},
         {0.28, 0.073955}, {0.28, 0.266881}, {0.52, 0.424437}, {0.7, 0.594855}, {0.8, 0.771704}, {0.8, 0.916399},
         {0.52, 0.649518}, {0.24, 0.334405}},
    },
    {
        0.562361371,
        {{-0.09118541, -2.325227964}, {0.319148936, -0.987841945}, {0.227963526, -1.048632219},
         {0.212765957, -0.516717325}, {0, 0}, {-0.927051672, 0.212765957}, {-3.465045593, -0.349544073}},
        {{0, 0}, {0, 0}, {0.4, 0.4}, {-0.121580547, -0.319148936}, {-1.489361702, -0.121580547},
         {-1.474164134, 0.334346505}, {-1.079027356, 0.516717325}, {-0.638297872, 0.531914894},
         {-0.167173252, 0.303951368}},
        {{0, 0}, {0.683890578, -0.045592705}, {0.243161094, -0.167173252}, {0.56231003, -0.288753799},
         {0.243161094, 0.136778116}, {0.531914894, 0.212765957}},
        {{0.577507599, -0.045592705}, {0.167173252, 0}, {0, -0.258358663}},
        {{1.352583587, -0.790273556}, {1.246200608, -0.972644377}, {0.607902736, -1.185410334},
         {-0.045592705, -1.03343465}, {-0.410334347, -0.56231003}, {-0.045592705, -0.744680851},
         {0.607902736, -0.85106383}, {1.246200608, -0.683890578}},
        {{0, 0}, {0.37931, -0.035636}, {0.827586, -0.048737}, {1, 0}, {0.942529, 0.211718}, {0.862069, 0.319673},
         {0.344828, 0.37103}, {0.666667, 0.638298}, {0.908046, 0.785557}, {0.931034, 0.539776}},
        {{0, 0}, {0.411765, -0.018773}, {0.823529, -0.007152}, {1, 0}, {0.941176, 0.245843}, {0.764706, 0.299481},
         {0.5, 0.18997}, {0.235294, 0.080458}, {0.303922, 0.295161}, {0.686275, 0.551284}, {0.735294, 0.31602},
         {0.843137, 0.579594}, {0.872549, 1.049377}, {0.578431, 0.834823}, {0.264706, 0.443858}},
    },
};

namespace {

constexpr double BLEND_TOLERANCE = 1e-12;
constexpr int MOUTH_ROW_START = 2; // mouth entries 0 and 1 are the corners

double Cross(const CVector& a, const CVector& b) { return a.x * b.y - a.y * b.x; }

// target = w0·a + w1·b + w2·c over n entries.
void BlendVectors(CVector* target, const CVector* a, const CVector* b, const CVector* c, int n, double w0, double w1,
                  double w2)
{
    for (int i = 0; i < n; ++i)
        target[i] = CVector(w0 * a[i].x + w1 * b[i].x + w2 * c[i].x, w0 * a[i].y + w1 * b[i].y + w2 * c[i].y);
}

template <int N>
void Blend(CVector (&target)[N], const CVector (&a)[N], const CVector (&b)[N], const CVector (&c)[N], double w0,
           double w1, double w2, int first = 0)
{
    BlendVectors(target + first, a + first, b + first, c + first, N - first, w0, w1, w2);
}

void BlendFrontalFields(FACE_TEMPLATE& target, const FACE_TEMPLATE& a, const FACE_TEMPLATE& b,
                        const FACE_TEMPLATE& c, double wa, double wb, double wc)
{
    const auto mix = [&](double FACE_TEMPLATE::*field) { return wa * (a.*field) + wb * (b.*field) + wc * (c.*field); };
    target.scaleLeft = mix(&FACE_TEMPLATE::scaleLeft);
    target.scaleRight = mix(&FACE_TEMPLATE::scaleRight);
    target.midline = mix(&FACE_TEMPLATE::midline);
    for (int k = 0; k < 19; ++k)
        target.contourWidth[k] = wa * a.contourWidth[k] + wb * b.contourWidth[k] + wc * c.contourWidth[k];
    Blend(target.leftEye, a.leftEye, b.leftEye, c.leftEye, wa, wb, wc);
    Blend(target.rightEye, a.rightEye, b.rightEye, c.rightEye, wa, wb, wc);
    Blend(target.leftIris, a.leftIris, b.leftIris, c.leftIris, wa, wb, wc);
    Blend(target.rightIris, a.rightIris, b.rightIris, c.rightIris, wa, wb, wc);
    Blend(target.leftEyebrow, a.leftEyebrow, b.leftEyebrow, c.leftEyebrow, wa, wb, wc);
    Blend(target.rightEyebrow, a.rightEyebrow, b.rightEyebrow, c.rightEyebrow, wa, wb, wc);
    Blend(target.nose, a.nose, b.nose, c.nose, wa, wb, wc);
    Blend(target.closedMouth, a.closedMouth, b.closedMouth, c.closedMouth, wa, wb, wc, MOUTH_ROW_START);
    Blend(target.openMouth, a.openMouth, b.openMouth, c.openMouth, wa, wb, wc, MOUTH_ROW_START);
}

CVector KeyOf(const FACE_TEMPLATE& t) { return {t.keyTurn, t.keyVertical}; }

// Mirrors a mouth: corners stay, each row of five runs backwards with x -> 1 - x.
void MirrorMouth(const CVector (&source)[22], CVector (&target)[22])
{
    target[0] = source[0];
    target[1] = source[1];
    for (int row = MOUTH_ROW_START; row < 22; row += 5)
        for (int k = 0; k < 5; ++k)
            target[row + k] = CVector(1 - source[row + 4 - k].x, source[row + 4 - k].y);
}

} // namespace

double CalcTurnValue(const CVector& P, const CVector& A, const CVector& B)
{
    const CVector ab = B - A;
    const double r = ab.Length();
    if (!(r > 0))
        return 0;
    const CVector ap = P - A;
    const double v = std::abs(ap.x * ab.x + ap.y * ab.y) / r;
    if (v >= r)
        return 1;
    if (v <= 0)
        return -1;
    return 2 * v / r - 1;
}

double CalcVerticalValue(const CVector& N, const CVector& C, const CVector& A, const CVector& B)
{
    // The distances from the line share the factor 1/|AB|, which cancels.
    const CVector ab = B - A;
    const double nose = std::abs(Cross(ab, N - A));
    const double chin = std::abs(Cross(ab, C - A));
    double q = 0;
    if (chin > 0)
        q = nose / chin;
    else if (nose > 0)
        q = HEAD_RATIO_MAX;
    if (!(q >= 0)) // not a number
        q = 0;
    q = std::min(q, HEAD_RATIO_MAX);
    if (q <= HEAD_RATIO_CENTRE)
        return 1 - q / HEAD_RATIO_CENTRE;
    return (HEAD_RATIO_CENTRE - q) / (HEAD_RATIO_MAX - HEAD_RATIO_CENTRE);
}

void BlendFrontalTemplate(FACE_TEMPLATE& target, double turn, double vertical)
{
    const FACE_TEMPLATE* const T = FrontalTemplates;
    CVector Q(turn, vertical);
    for (int i = 1; i <= 8; ++i) {
        const int j = i == 8 ? 1 : i + 1;
        const CVector Ki = KeyOf(T[i]), Kj = KeyOf(T[j]);
        // The ring runs clockwise: the wedge lies clockwise of K0->Ki and counter-clockwise of K0->Kj.
        if (Cross(Ki, Q) > BLEND_TOLERANCE || Cross(Kj, Q) < -BLEND_TOLERANCE)
            continue;
        const CVector edge = Kj - Ki;
        const double centreSide = Cross(edge, CVector() - Ki);
        const double querySide = Cross(edge, Q - Ki);
        const bool beyond = centreSide >= 0 ? querySide < -BLEND_TOLERANCE : querySide > BLEND_TOLERANCE;
        double w0 = 0, wj = 0, wi = 0;
        if (!beyond) {
            if (!BarycentricWeights(CVector(), Kj, Ki, Q, BLEND_TOLERANCE, w0, wj, wi))
                continue;
        } else {
            // Onto the edge along the ray from the centre; parallel lines leave the pose as it is.
            const double denominator = Cross(Q, edge);
            if (denominator != 0) {
                const double s = Cross(Ki, edge) / denominator;
                Q = Q * s;
            }
            wj = std::min(1.0, (Q - Ki).Length() / edge.Length());
            wi = 1 - wj;
        }
        BlendFrontalFields(target, T[0], T[j], T[i], w0, wj, wi);
        target.keyTurn = Q.x;
        target.keyVertical = Q.y;
        return;
    }
    // Only a pose that is not a number finds no wedge: the centre template stands for it.
    BlendFrontalFields(target, T[0], T[0], T[0], 1, 0, 0);
    target.keyTurn = 0;
    target.keyVertical = 0;
}

void BlendProfileTemplate(PROFILE_TEMPLATE& target, double value)
{
    const PROFILE_TEMPLATE& W0 = ProfileTemplates[0];
    const PROFILE_TEMPLATE& W1 = ProfileTemplates[1];
    const double k = std::isnan(value) ? W0.key : std::clamp(value, W0.key, W1.key);
    const double c = (k - W0.key) / (W1.key - W0.key);
    target.key = k;
    Blend(target.contour, W0.contour, W1.contour, W1.contour, 1 - c, c, 0);
    Blend(target.nose, W0.nose, W1.nose, W1.nose, 1 - c, c, 0, 2);
    Blend(target.eye, W0.eye, W1.eye, W1.eye, 1 - c, c, 0);
    Blend(target.iris, W0.iris, W1.iris, W1.iris, 1 - c, c, 0);
    Blend(target.eyebrow, W0.eyebrow, W1.eyebrow, W1.eyebrow, 1 - c, c, 0);
    Blend(target.closedMouth, W0.closedMouth, W1.closedMouth, W1.closedMouth, 1 - c, c, 0);
    Blend(target.openMouth, W0.openMouth, W1.openMouth, W1.openMouth, 1 - c, c, 0);
}

void MirrorFrontalTemplate(const FACE_TEMPLATE& source, FACE_TEMPLATE& target)
{
    FACE_TEMPLATE m = source;
    m.keyTurn = -source.keyTurn;
    m.scaleLeft = source.scaleRight;
    m.scaleRight = source.scaleLeft;
    m.midline = 1 - source.midline;
    for (int k = 0; k < 19; ++k)
        m.contourWidth[k] = source.contourWidth[18 - k];
    std::copy(std::begin(source.rightEye), std::end(source.rightEye), m.leftEye);
    std::copy(std::begin(source.leftEye), std::end(source.leftEye), m.rightEye);
    std::copy(std::begin(source.rightIris), std::end(source.rightIris), m.leftIris);
    std::copy(std::begin(source.leftIris), std::end(source.leftIris), m.rightIris);
    std::copy(std::begin(source.rightEyebrow), std::end(source.rightEyebrow), m.leftEyebrow);
    std::copy(std::begin(source.leftEyebrow), std::end(source.leftEyebrow), m.rightEyebrow);
    m.nose[0] = source.nose[0];
    for (int k = 1; k < 8; ++k)
        m.nose[k] = CVector(-source.nose[8 - k].x, source.nose[8 - k].y);
    MirrorMouth(source.closedMouth, m.closedMouth);
    MirrorMouth(source.openMouth, m.openMouth);
    target = m;
}
