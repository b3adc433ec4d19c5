#include "engine/scene/Transform.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>

namespace lumbera {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;

// Degrees folded into [0, 360); a value that rounds up to 360 in float reads as 0.
float WrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    float f = static_cast<float>(d);
    return f >= 360.0f || f == 0.0f ? 0.0f : f; // also turns -0 into 0
}

// Reciprocal that maps a zero scale to zero, so a collapsed axis yields a finite (if lossy) inverse.
float SafeReciprocal(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }

Transform* TransformOf(SceneObject* object) { return object ? &object->GetTransform() : nullptr; }

} // namespace

Transform::Transform(SceneObject& owner) : Component(owner) { PlacementChanged(); }

void Transform::PlacementChanged() { GetEngine().PlacementChanged(); }

void Transform::SetLocalRotation(const glm::quat& q) {
    float len = glm::length(q);
    // A zero or broken quaternion has no direction to keep; fall back to no rotation rather than NaNs.
    if (!std::isfinite(len) || len < 1e-12f) {
        localRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    } else {
        localRotation_ = q / len;
    }
    PlacementChanged();
}

glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::Position() const {
    const Transform* parent = Parent();
    glm::vec3 local = LocalPosition();
    return parent ? parent->TransformPoint(local) : local;
}

void Transform::Positions(std::span<const Transform* const> points, std::span<glm::vec3> out) {
    const Transform* shared = nullptr;
    glm::mat4 sharedToWorld{1.0f};
    for (size_t i = 0; i < points.size() && i < out.size(); ++i) {
        const Transform* parent = points[i]->Parent();
        const glm::vec3 local = points[i]->LocalPosition();
        if (!parent) {
            out[i] = local;
            continue;
        }
        if (parent != shared) {
            shared = parent;
            sharedToWorld = parent->LocalToWorldMatrix();
        }
        out[i] = glm::vec3(sharedToWorld * glm::vec4(local, 1.0f));
    }
}

void Transform::SetPosition(const glm::vec3& p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

glm::quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::LookAt(const glm::vec3& worldTarget) {
    const glm::vec3 offset = worldTarget - Position();
    const float length = glm::length(offset);
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z) || !(length > 0.0f)) return;
    const glm::vec3 forward = offset / length;
    // Straight up or down: world up cannot stay up, so the world's forward axis serves as up instead.
    const bool vertical = std::abs(forward.y) > 0.9999f;
    const glm::vec3 up = vertical ? glm::vec3(0.0f, 0.0f, forward.y > 0 ? -1.0f : 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    const glm::mat3 axes(right, glm::cross(forward, right), forward);
    SetRotation(glm::normalize(glm::quat_cast(axes)));
}

glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * localScale_ : localScale_;
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), LocalPosition());
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    // Inverted level by level (S^-1 R^-1 T^-1) instead of inverting the product, so a zero scale on one axis
    // does not turn the whole matrix into NaNs.
    glm::vec3 inverseScale{SafeReciprocal(localScale_.x), SafeReciprocal(localScale_.y), SafeReciprocal(localScale_.z)};
    glm::mat4 m = glm::scale(glm::mat4(1.0f), inverseScale);
    m *= glm::mat4_cast(glm::conjugate(localRotation_));
    m = glm::translate(m, -LocalPosition());
    const Transform* parent = Parent();
    return parent ? m * parent->WorldToLocalMatrix() : m;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }

Transform* Transform::Parent() const { return TransformOf(GetSceneObject().Parent()); }
size_t Transform::ChildCount() const { return GetSceneObject().ChildCount(); }
Transform* Transform::Child(size_t index) const { return TransformOf(GetSceneObject().Child(index)); }
Transform* Transform::Find(std::string_view path) const { return TransformOf(GetSceneObject().Find(path)); }

bool Transform::SetParent(Transform* parent, bool keepWorld) {
    return GetSceneObject().SetParent(parent ? &parent->GetSceneObject() : nullptr, keepWorld);
}

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    // Rotation matrix of R = Ry(y) * Rx(x) * Rz(z), element (row, column), computed in double:
    //   m12 = -sin x,  m02 = sin y cos x,  m22 = cos y cos x,  m10 = cos x sin z,  m11 = cos x cos z.
    double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (!std::isfinite(len) || len == 0.0) return glm::vec3(0.0f);
    double w = q.w / len, x = q.x / len, y = q.y / len, z = q.z / len;
    double m00 = 1 - 2 * (y * y + z * z);
    double m02 = 2 * (x * z + w * y);
    double m10 = 2 * (x * y + w * z);
    double m11 = 1 - 2 * (x * x + z * z);
    double m12 = 2 * (y * z - w * x);
    double m20 = 2 * (x * z - w * y);
    double m22 = 1 - 2 * (x * x + y * y);

    double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double ax = std::atan2(-m12, cosX);
    double ay, az;
    if (cosX > 1e-6) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so put it all into y.
        ay = std::atan2(-m20, m00);
        az = 0.0;
    }
    return {WrapDegrees(ax * kRadToDeg), WrapDegrees(ay * kRadToDeg), WrapDegrees(az * kRadToDeg)};
}

void Transform::CopyPlacementFrom(const Transform& other) {
    // Through the virtual setter, so a UI rectangle turns the position into its anchored position.
    SetLocalPosition(other.LocalPosition());
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
}

} // namespace lumbera
