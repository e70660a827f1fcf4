#include "foundation/cubic_spline.h"

bool CubicSpline::Create(const double* knotX, const double* knotY)
{
    // Written so that NaN positions fail too.
    if (!knotX || !knotY || !(knotX[0] < knotX[1]) || !(knotX[1] < knotX[2]))
        return false;
    segmentCount = 2;
    x.assign(knotX, knotX + 3);
    y.assign(knotY, knotY + 3);
    for (Array* segmentArray : {&h, &a, &b, &c, &d})
        segmentArray->assign(2, 0.0);
    M.assign(3, 0.0);

    for (int i = 0; i < 2; ++i)
        h[i] = x[i + 1] - x[i];
    // Natural ends: M[0] = M[2] = 0 leaves one equation for the inner knot.
    M[1] = 6.0 * ((y[2] - y[1]) / h[1] - (y[1] - y[0]) / h[0]) / (2.0 * (h[0] + h[1]));
    for (int i = 0; i < 2; ++i) {
        a[i] = y[i];
        b[i] = (y[i + 1] - y[i]) / h[i] - (2.0 * M[i] + M[i + 1]) * h[i] / 6.0;
        c[i] = M[i] / 2.0;
        d[i] = (M[i + 1] - M[i]) / (6.0 * h[i]);
    }
    pX = x.data(), pY = y.data(), pA = a.data(), pB = b.data();
    pC = c.data(), pD = d.data(), pH = h.data(), pM = M.data();
    return true;
}
