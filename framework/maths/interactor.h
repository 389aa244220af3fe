#pragma once

#include "matrix4x4.h"
#include "vector3d.h"

// Mouse-driven orbit camera: a target, a distance from it and two angles, turned into a view
// matrix each frame. It composes its transforms on the GL modelview stack, so BuildViewMatrix and
// Update need a current context with GL_MODELVIEW selected; both leave that matrix unchanged.
class INTERACTOR {
  public:
    INTERACTOR();
    virtual void Update();
    virtual ~INTERACTOR();

    void SetPositionAndLookAt(const VECTOR3D& newPosition, const VECTOR3D& newLookAt);
    void BuildViewMatrix();

    VECTOR3D position;
    VECTOR3D lookAt;
    MATRIX4X4 viewMatrix;
    float distance = 0.0f;
    double yaw = 0.0;
    double pitch = 0.0;
    double rotateSpeed;
    double zoomSpeed;
};

extern INTERACTOR camera;
