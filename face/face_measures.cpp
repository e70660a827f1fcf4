// The measures of a face, derived from its points after every change of them.
#include <numbers>

#include "face/face_model.h"
#include "face/face_rounding.h"

namespace {

using P = LandmarkPoint;

P Half(const P& a, const P& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
P Third(const P& a, const P& b) { return {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3}; } // (a + 2b)/3
P Quarter(const P& a, const P& b) { return {(3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4}; } // (3a + b)/4

double Distance(const P& a, const P& b) { return (ToVector(a) - ToVector(b)).Length(); }

// The unit vector from one point to another; coinciding points give (0, 0), never a value
// that is not a number.
CVector UnitOrZero(const CVector& from, const CVector& to)
{
    CVector unit;
    UnitVectorBetween(from, to, unit);
    return unit;
}

CVector UnitOrZero(const P& from, const P& to) { return UnitOrZero(ToVector(from), ToVector(to)); }

} // namespace

void CFace::CalcMeasures()
{
    if (profile)
        CalcProfileMeasures();
    else
        CalcFrontalMeasures();
}

void CFace::CalcFrontalMeasures()
{
    const P* p = frontalPoints;
    FACE_MEASURES& m = measures;
    m.rightAxis = UnitOrZero(p[35], p[41]);
    m.upAxis = m.rightAxis;
    m.upAxis.Rotate(-std::numbers::pi / 2);
    const double D = Distance(p[41], p[35]) * frontalTemplate.midline;
    const CVector top = side == 0 ? ToVector(p[35]) + D * m.rightAxis : ToVector(p[41]) - D * m.rightAxis;
    m.midlineDir = UnitOrZero(top, ToVector(p[9]));

    m.leftEyeWidth = Distance(p[35], p[36]);
    m.rightEyeWidth = Distance(p[41], p[42]);
    m.faceSize = std::max(m.leftEyeWidth, m.rightEyeWidth);
    m.leftPupilToOuter = Distance(p[47], p[35]);
    m.leftPupilToInner = Distance(p[47], p[36]);
    m.rightPupilToOuter = Distance(p[50], p[41]);
    m.rightPupilToInner = Distance(p[50], p[42]);
    m.noseToLeftWing = ToVector(p[53]) - ToVector(p[55]);
    m.noseToRightWing = ToVector(p[53]) - ToVector(p[59]);
    m.leftNoseMid = Half(p[55], p[53]);
    m.rightNoseMid = Half(p[59], p[53]);
    m.leftNoseMidDist = Distance(m.leftNoseMid, p[53]);
    m.rightNoseMidDist = Distance(m.rightNoseMid, p[53]);
    m.leftWingToBase = Distance(p[55], p[57]);
    m.rightWingToBase = Distance(p[59], p[57]);
    m.mouthDir = UnitOrZero(p[61], p[62]);
    m.mouthDirReverse = -m.mouthDir;
    m.leftMouthToNose = Distance(p[61], p[56]);
    m.rightMouthToNose = Distance(p[62], p[58]);
    m.chinToNose = Distance(p[9], p[57]);

    m.leftSkinSamples = {p[53],
                         Half(p[53], p[36]),
                         Half(p[36], p[54]),
                         Half(p[57], p[54]),
                         Half(p[56], p[61]),
                         Half(p[63], p[56]),
                         Half(p[64], p[56]),
                         Third(p[61], p[6]),
                         Half(p[26], p[36]),
                         Half(p[35], p[61]),
                         Quarter(p[35], p[61]),
                         Quarter(p[61], p[35]),
                         Half(p[4], p[61]),
                         Half(p[2], p[55])};
    m.rightSkinSamples = {p[53],
                          Half(p[53], p[42]),
                          Half(p[42], p[60]),
                          Half(p[60], p[57]),
                          Half(p[62], p[58]),
                          Half(p[66], p[58]),
                          Half(p[67], p[58]),
                          Third(p[62], p[12]),
                          Half(p[34], p[42]),
                          Half(p[41], p[62]),
                          Quarter(p[41], p[62]),
                          Quarter(p[62], p[41]),
                          Half(p[14], p[62]),
                          Half(p[16], p[59])};
}

void CFace::CalcProfileMeasures()
{
    const P* q = profilePoints;
    FACE_MEASURES& m = measures;
    m.upAxis = UnitOrZero(q[4], q[25]);
    m.rightAxis = m.upAxis;
    m.rightAxis.Rotate(std::numbers::pi / 2);
    const double unit = 0.2 * Distance(q[25], q[4]);
    m.leftEyeWidth = unit;
    m.rightEyeWidth = unit;
    m.faceSize = unit;
    m.profilePupilToCorner = Distance(q[21], q[15]);
    m.profilePupilToOtherCorner = Distance(q[21], q[16]);
    m.profileNoseTipToWing = Distance(q[24], q[30]);
    m.profileNoseMid = Half(q[25], q[24]);
    m.profileNoseVector = ToVector(q[30]) - ToVector(m.profileNoseMid);
    m.profileMouthToNose = Distance(q[33], q[30]);
    const P reference = mouthOpen ? Half(q[43], q[38]) : q[38];
    m.profileMouthDir = UnitOrZero(reference, q[33]);
    m.profileEyeToJaw = ToVector(q[15]) - ToVector(q[5]);
    m.profileEyeToJawDist = Distance(q[15], q[5]);
    m.profileJawToMouth = Distance(q[5], q[33]);

    m.profileSkinSamples = {Half(q[28], q[30]), Half(q[16], q[24]), Half(q[15], q[33]), Half(q[15], q[30]),
                            Half(q[5], q[33]),  Half(q[4], q[33]),  Half(q[6], q[3])};
}
