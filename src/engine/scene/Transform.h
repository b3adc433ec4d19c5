#pragma once

#include "engine/scene/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <span>

namespace lumbera {

class SceneObject;

// Placement of a scene object relative to its parent: position, rotation (quaternion) and scale.
// Euler angles are degrees, applied z, then x, then y (the convention game content is authored in), and read
// back in [0, 360). World values are derived through the parent chain.
class Transform : public Component {
    LUMBERA_TYPE(Transform, Component)
public:
    explicit Transform(SceneObject& owner);

    bool Steps() const override { return false; }

    // Local placement. A UI rectangle derives its local position from its anchors, so these are virtual.
    virtual glm::vec3 LocalPosition() const { return localPosition_; }
    virtual void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        PlacementChanged();
    }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        PlacementChanged();
    }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World placement.
    glm::vec3 Position() const;
    // Position() of each of points (none null) into out (the same length); neighbours sharing a parent have its
    // matrix worked out once.
    static void Positions(std::span<const Transform* const> points, std::span<glm::vec3> out);
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    // Turns the object so its local +z points at the world point, world up kept up as far as it can be (world
    // z serves as up for a point straight above or below); nothing when the point is where the object is.
    void LookAt(const glm::vec3& worldTarget);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;

    // Hierarchy, through the scene object.
    Transform* Parent() const;
    size_t ChildCount() const;
    Transform* Child(size_t index) const;
    Transform* Find(std::string_view path) const;
    bool SetParent(Transform* parent, bool keepWorld = true);

    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q); // degrees in [0, 360)

protected:
    // Tells the engine a placement changed, so cached layouts are worked out again.
    void PlacementChanged();
    // Copies the plain placement into a replacement transform (a plain transform turning into a UI rectangle).
    void CopyPlacementFrom(const Transform& other);

private:
    friend class SceneObject;
    friend class TreeBuilder;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

} // namespace lumbera
