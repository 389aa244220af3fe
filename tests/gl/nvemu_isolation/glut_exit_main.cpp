// A freeglut program that ends with exit() from inside its main loop: freeglut's exit handler
// then destroys its context through the layer, after static destruction has begun.

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Display() {
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(0, 1);
    glEnd();
    glutSwapBuffers();
    std::printf("drawn, extensions %s\n",
                glGetString(GL_EXTENSIONS) != nullptr ? "present" : "missing");
    std::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(32, 32);
    glutCreateWindow("exit");
    glutDisplayFunc(Display);
    glutMainLoop();
    return 1;
}
