// Starts a program and watches its top-level window on the X server, the same way for any
// toolkit: when the window is mapped, when it first shows more than one colour, and from
// when on it looks as it does at the end (the content painted and settled).
//
//   window-watch SECONDS program [args...]
//
// Prints "pid N" as soon as the program runs, then after SECONDS one line of JSON:
// {"mapped": ms, "firstColours": ms, "settled": ms, "width": w, "height": h, "frames": n}
// (times from the fork, -1 when never reached: "settled" is -1 while the window is still of one
// colour at the end). The program keeps running; the caller ends it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { step = 4, max_frames = 2000, sample_interval_ms = 40 };

typedef struct {
  double ms;
  int width, height;
  unsigned *pixels;  // every step-th pixel of every step-th row
} Frame;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display *display, XErrorEvent *event) {
  (void)display;
  (void)event;
  return 0;
}

static long window_pid(Display *display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  long pid = -1;
  Atom atom = XInternAtom(display, "_NET_WM_PID", False);
  if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1)
    pid = (long)*(unsigned long *)data;
  if (data) XFree(data);
  return pid;
}

// The program's largest mapped, managed-looking top-level window (menus and tooltips are
// override-redirect; toolkits' hidden helper windows are tiny or unmapped).
static Window find_window(Display *display, long pid) {
  Window root_return, parent, *children = NULL;
  unsigned count = 0;
  Window best = 0;
  long best_area = 200 * 200;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count; i++) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, children[i], &a)) continue;
    if (a.map_state != IsViewable || a.override_redirect) continue;
    if ((long)a.width * a.height <= best_area) continue;
    if (window_pid(display, children[i]) != pid) continue;
    best = children[i];
    best_area = (long)a.width * a.height;
  }
  if (children) XFree(children);
  return best;
}

static int capture(Display *display, Window window, Frame *frame) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return 0;
  XImage *image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  frame->width = a.width;
  frame->height = a.height;
  int columns = (a.width + step - 1) / step, rows = (a.height + step - 1) / step;
  frame->pixels = malloc(sizeof(unsigned) * columns * rows);
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < columns; x++)
      frame->pixels[y * columns + x] = (unsigned)(XGetPixel(image, x * step, y * step) & 0xffffff);
  XDestroyImage(image);
  return 1;
}

static int sample_count(const Frame *f) { return ((f->width + step - 1) / step) * ((f->height + step - 1) / step); }

// Alike when at most 1 % of the samples differ (a blinking caret, a clock).
static int alike(const Frame *a, const Frame *b) {
  if (a->width != b->width || a->height != b->height) return 0;
  int n = sample_count(a), differing = 0;
  for (int i = 0; i < n; i++) differing += a->pixels[i] != b->pixels[i];
  return differing * 100 <= n;
}

static int flat(const Frame *f) {
  int n = sample_count(f);
  for (int i = 1; i < n; i++)
    if (f->pixels[i] != f->pixels[0]) return 0;
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window-watch SECONDS program [args...]\n");
    return 2;
  }
  double duration = atof(argv[1]) * 1000.0;
  Display *display = XOpenDisplay(NULL);
  for (int tries = 0; !display && tries < 50; tries++) {  // a busy server may refuse for a moment
    usleep(100 * 1000);
    display = XOpenDisplay(NULL);
  }
  if (!display) {
    fprintf(stderr, "window-watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);

  double start = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // one process group for the caller to end
    execvp(argv[2], argv + 2);
    perror("window-watch: exec");
    _exit(127);
  }
  printf("pid %d\n", (int)pid);
  fflush(stdout);

  static Frame frames[max_frames];
  int count = 0;
  Window window = 0;
  double mapped = -1;
  while (now_ms() - start < duration) {
    double tick = now_ms();
    if (!window) {
      window = find_window(display, pid);
      if (window) mapped = now_ms() - start;
    }
    if (window && count < max_frames && capture(display, window, &frames[count])) {
      frames[count].ms = now_ms() - start;
      count++;
    }
    if (waitpid(pid, NULL, WNOHANG) == pid) break;
    double left = sample_interval_ms - (now_ms() - tick);
    if (left > 0) usleep((useconds_t)(left * 1000));
  }

  double first_colours = -1, settled = -1;
  for (int i = 0; i < count; i++)
    if (!flat(&frames[i])) {
      first_colours = frames[i].ms;
      break;
    }
  // A window still of one colour at the end has painted no content.
  if (count > 0 && !flat(&frames[count - 1])) {
    const Frame *last = &frames[count - 1];
    int from = count - 1;
    while (from > 0 && alike(&frames[from - 1], last)) from--;
    settled = frames[from].ms;
  }
  printf("{\"mapped\": %.0f, \"firstColours\": %.0f, \"settled\": %.0f, \"width\": %d, \"height\": %d, \"frames\": %d}\n",
         mapped, first_colours, settled, count ? frames[count - 1].width : 0, count ? frames[count - 1].height : 0,
         count);
  fflush(stdout);
  return 0;
}
