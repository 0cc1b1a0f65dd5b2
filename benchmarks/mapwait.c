/* mapwait: starts a program and prints how many milliseconds pass until its first
 * top-level window is mapped (MapNotify on the root window), then leaves it running
 * and prints its process id.
 *   mapwait PROGRAM [ARGS...]   ->  "<ms> <pid>" on standard output */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char* argv[]) {
    if (argc < 2) {
        fprintf(stderr, "usage: mapwait PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwait: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    const double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify && !e.xmap.override_redirect) {
            /* A window of one pixel or so is a helper, not the program's window. */
            XWindowAttributes a;
            if (XGetWindowAttributes(d, e.xmap.window, &a) && a.width > 50 && a.height > 50) {
                printf("%.1f %d\n", now_ms() - start, (int)pid);
                fflush(stdout);
                return 0;
            }
        }
    }
}
