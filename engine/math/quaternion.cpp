#include "engine/math/quaternion.h"

#include <cmath>

namespace engine {
namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Rotation matrix with columns r (x axis image), u (y), f (z), all unit and orthogonal -> quaternion.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // m[row][col]: column 0 = r, column 1 = u, column 2 = f.
  const double m00 = r.x, m10 = r.y, m20 = r.z;
  const double m01 = u.x, m11 = u.y, m21 = u.z;
  const double m02 = f.x, m12 = f.y, m22 = f.z;
  const double trace = m00 + m11 + m22;
  double qx, qy, qz, qw;
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    qw = 0.25 * s;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    qw = (m21 - m12) / s;
    qx = 0.25 * s;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = 0.25 * s;
    qz = (m12 + m21) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = 0.25 * s;
  }
  return Quaternion::Normalize(Quaternion(float(qx), float(qy), float(qz), float(qw)));
}

// Wraps degrees into [0, 360).
float Wrap360(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  if (f >= 360.0f) f = 0.0f;
  return f;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
  const double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  // qy * qx * qz expanded, with qx = (sx,0,0,cx), qy = (0,sy,0,cy), qz = (0,0,sz,cz).
  return {float(cy * sx * cz + sy * cx * sz),
          float(sy * cx * cz - cy * sx * sz),
          float(cy * cx * sz - sy * sx * cz),
          float(cy * cx * cz + sy * sx * sz)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
  if (len < 1e-12) return identity;
  const double half = angle * kDeg2Rad * 0.5;
  const double s = std::sin(half) / len;
  return {float(axis.x * s), float(axis.y * s), float(axis.z * s), float(std::cos(half))};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  const float flen = forward.magnitude();
  if (!(flen > 1e-12f)) return identity;
  const Vector3 f = forward / flen;
  Vector3 r = Vector3::Cross(upwards, f);
  const float rlen = r.magnitude();
  if (!(rlen > 1e-6f * upwards.magnitude()) || !(rlen > 1e-12f)) {
    // Up is zero or parallel to forward: any rotation taking forward to f will do; use the shortest one.
    return FromToRotation(Vector3::forward, f);
  }
  r = r / rlen;
  // For an up nearly parallel to forward the cross product is tiny and not quite perpendicular; fix that.
  r = (r - f * Vector3::Dot(r, f)).normalized();
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  // Double precision keeps 1 + dot accurate for nearly opposite directions.
  const double la = std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
  const double lb = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
  if (!(la > 1e-20) || !(lb > 1e-20)) return identity;
  const double ax = from.x / la, ay = from.y / la, az = from.z / la;
  const double bx = to.x / lb, by = to.y / lb, bz = to.z / lb;
  const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  const double w = 1.0 + (ax * bx + ay * by + az * bz);
  if (w < 1e-12 && cx * cx + cy * cy + cz * cz < 1e-20) {
    // Opposite: half turn about any axis perpendicular to from.
    const Vector3 a{static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)};
    return AngleAxis(180.0f, Vector3::Cross(std::abs(a.x) < 0.9f ? Vector3::right : Vector3::up, a));
  }
  const double n = std::sqrt(cx * cx + cy * cy + cz * cz + w * w);
  return {float(cx / n), float(cy / n), float(cz / n), float(w / n)};
}

Quaternion Quaternion::Inverse(Quaternion q) {
  const float n = Dot(q, q);
  if (!(n > 0.0f)) return identity;
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = Normalize(a);
  b = Normalize(b);
  double d = Dot(a, b);
  double sign = 1.0;
  if (d < 0.0) {
    d = -d;
    sign = -1.0;
  }
  double wa, wb;
  // Near-equal rotations blend linearly; at the two ends the sine weights are exactly these too.
  if (d > 0.9999 || t == 0.0f || t == 1.0f) {
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(d);
    const double s = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  wb *= sign;
  return Normalize({float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                    float(wa * a.w + wb * b.w)});
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float wa = 1.0f - t, wb = t * sign;
  return Normalize({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const Quaternion r = Inverse(Normalize(a)) * Normalize(b);
  const double v = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
  return float(2.0 * std::atan2(v, std::abs(double(r.w))) * kRad2Deg);
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, MathF::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  if (!(n > 1e-12)) return identity;
  return {float(q.x / n), float(q.y / n), float(q.z / n), float(q.w / n)};
}

Vector3 Quaternion::eulerAngles() const {
  const Quaternion q = Normalize(*this);
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  // R = Ry(ey) * Rx(ex) * Rz(ez) has m12 = -sin(ex), m02 = sin(ey)cos(ex), m22 = cos(ey)cos(ex).
  const double m00 = 1.0 - 2.0 * (y * y + z * z);
  const double m02 = 2.0 * (x * z + w * y);
  const double m10 = 2.0 * (x * y + w * z);
  const double m12 = 2.0 * (y * z - w * x);
  const double m20 = 2.0 * (x * z - w * y);
  const double m22 = 1.0 - 2.0 * (x * x + y * y);
  const double cosX = std::sqrt(m02 * m02 + m22 * m22);
  const double ex = std::atan2(-m12, cosX);
  // Near gimbal lock ey is poorly conditioned, so ez is taken from the residual Rx^T Ry^T R (a pure z turn),
  // which keeps the composed rotation accurate. At exact lock the whole turn goes into y.
  const double ey = cosX > 1e-9 ? std::atan2(m02, m22) : std::atan2(-m20, m00);
  const double sa = std::sin(ex), ca = std::cos(ex), sb = std::sin(ey), cb = std::cos(ey);
  const double v0 = cb * m00 - sb * m20;
  const double v1 = m10;
  const double v2 = sb * m00 + cb * m20;
  const double ez = std::atan2(ca * v1 + sa * v2, v0);
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  const double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
  if (s < 1e-9) {
    angle = 0.0f;
    axis = Vector3::right;
    return;
  }
  angle = float(2.0 * std::atan2(s, double(q.w)) * kRad2Deg);
  axis = Vector3(float(q.x / s), float(q.y / s), float(q.z / s));
}

}  // namespace engine
