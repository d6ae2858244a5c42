/* The launch benchmark's baseline: the least a program needs to show a window titled
   "Untitled" through the window library and GL (640 x 480, double-buffered, cleared to
   black), and nothing of the runtime. tools/bench_startup.sh times it beside the game, so the
   figure left is the runtime's own share of a launch.
     usage: bare_window          (closes with the window) */
#include <GL/freeglut.h>
#include <stdio.h>
#include <string.h>

static void draw(void) {
  glClear(GL_COLOR_BUFFER_BIT);
  glutSwapBuffers();
}

int main(int argc, char** argv) {
  if (argc > 1 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    puts("usage: bare_window\n"
         "Shows an empty 640 x 480 window titled \"Untitled\" through FreeGLUT and GL, and\n"
         "nothing else: the baseline of tools/bench_startup.sh's launch figure.");
    return 0;
  }
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowSize(640, 480);
  glutCreateWindow("Untitled");
  glutDisplayFunc(draw);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutMainLoop();
  return 0;
}
