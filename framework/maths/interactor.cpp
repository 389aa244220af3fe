/*
 * Keeps a camera in orbit around a target, with its angles in degrees. SetPositionAndLookAt
 * derives distance and angles from two points, Update changes them by the mouse movement held in
 * window and recomputes position, and BuildViewMatrix turns them into viewMatrix. Update only
 * reads the mouse fields, so window.UpdateMouse has to run first for fresh movement.
 */
#include "interactor.h"

#include "window.h"

#include <GL/gl.h>
#include <cmath>

INTERACTOR camera;

namespace {
const double degreesPerRadian = 57.29577951308232;
}

INTERACTOR::INTERACTOR() : rotateSpeed(0.5), zoomSpeed(0.01) {}

INTERACTOR::~INTERACTOR() {}

void INTERACTOR::SetPositionAndLookAt(const VECTOR3D& newPosition, const VECTOR3D& newLookAt) {
    position = newPosition;
    lookAt = newLookAt;
    // From target to eye. An offset of (3, 0, 3) gives a distance of about 4.24, yaw -45 and pitch
    // 0.
    const VECTOR3D v = position - lookAt;

    distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);

    // Straight above or below the target the heading is undefined: keep the previous one.
    if (v.z < 0.0f)
        yaw = 180.0 - std::atan(v.x / v.z) * degreesPerRadian;
    else if (v.z > 0.0f)
        yaw = -(std::atan(v.x / v.z) * degreesPerRadian);
    else if (v.x > 0.0f)
        yaw = -90.0;
    else if (v.x < 0.0f)
        yaw = 90.0;

    if (v.x == 0.0f && v.z == 0.0f) {
        pitch = 90.0;
    } else {
        const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
        pitch = std::atan(v.y / horizontal) * degreesPerRadian;
    }
}

void INTERACTOR::BuildViewMatrix() {
    glPushMatrix();
    glLoadIdentity();
    // GL applies the last call to a vertex first: target to origin, yaw, pitch, then back by
    // distance.
    glTranslatef(0.0f, 0.0f, -distance);
    glRotated(pitch, 1.0, 0.0, 0.0);
    glRotated(yaw, 0.0, 1.0, 0.0);
    glTranslatef(-lookAt.x, -lookAt.y, -lookAt.z);
    glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix.entries);
    glPopMatrix();
}

void INTERACTOR::Update() {
    const int dx = window.mouseX - window.lastMouseX;
    const int dy = window.mouseY - window.lastMouseY;

    // At the default speed of 0.5, a drag of 10 pixels turns the camera 5 degrees.
    if (window.leftButtonDown) {
        yaw += dx * rotateSpeed;
        pitch += dy * rotateSpeed;
    }
    if (window.rightButtonDown)
        distance += dy * static_cast<float>(zoomSpeed);
    if (!window.leftButtonDown && !window.rightButtonDown)
        return;

    // The inverse of the view transform: its translation column is the eye point.
    static MATRIX4X4 eyeTransform;
    // The steps of BuildViewMatrix, undone in reverse order with opposite signs.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(lookAt.x, lookAt.y, lookAt.z);
    glRotated(-yaw, 0.0, 1.0, 0.0);
    glRotated(-pitch, 1.0, 0.0, 0.0);
    glTranslatef(0.0f, 0.0f, distance);
    glGetFloatv(GL_MODELVIEW_MATRIX, eyeTransform.entries);
    position = eyeTransform.GetColumn(3).GetVector3D();
    glPopMatrix();
}
