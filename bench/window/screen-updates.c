/* Counts the updates that reach the X screen, for bench/window/paint-speed.mts.
 * Watches the root window through the DAMAGE extension (every drawing request of
 * any window reports damage on the root) and stamps each report with the wall
 * clock (CLOCK_REALTIME, milliseconds, comparable to a page's
 * performance.timeOrigin + performance.now()). Reports less than GAP_MS after the
 * one before belong to the same update: one frame of a window can arrive as
 * several requests (cairo puts a frame as a few images), a new frame at 60 Hz
 * comes 16.7 ms after the last.
 * Commands on stdin, one a line; answers on stdout, one a line:
 *   start   forget what was seen, answers "ok"
 *   stop    answers {"reports":N,"updates":[t0,t1,...]} (each update's first report)
 * Ends at the end of stdin.
 * usage: screen-updates   (DISPLAY names the screen) */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define GAP_MS 6.0
#define MAX_UPDATES 20000

static double wall_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static double updates[MAX_UPDATES];
static int nupdates, nreports;
static double last_report = -1e18;

int main(void) {
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "screen-updates: cannot open the display\n");
    return 1;
  }
  int dmg_ev, dmg_err;
  if (!XDamageQueryExtension(dpy, &dmg_ev, &dmg_err)) {
    fprintf(stderr, "screen-updates: the display has no DAMAGE extension\n");
    return 1;
  }
  Damage damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportNonEmpty);
  XSync(dpy, False);
  setvbuf(stdout, NULL, _IOLBF, 0);

  char line[64];
  size_t len = 0;
  for (;;) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type != dmg_ev + XDamageNotify) continue;
      /* emptied at once, so the next drawing request reports again */
      XDamageSubtract(dpy, damage, None, None);
      double t = wall_ms();
      nreports++;
      if (t - last_report >= GAP_MS && nupdates < MAX_UPDATES) updates[nupdates++] = t;
      last_report = t;
    }
    XFlush(dpy);
    struct pollfd p[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(p, 2, 100) < 0) continue;
    if (!(p[1].revents & (POLLIN | POLLHUP))) continue;
    char c;
    ssize_t r = read(STDIN_FILENO, &c, 1);
    if (r <= 0) break;
    if (c != '\n') {
      if (len < sizeof line - 1) line[len++] = c;
      continue;
    }
    line[len] = 0;
    len = 0;
    if (strcmp(line, "start") == 0) {
      nupdates = nreports = 0;
      last_report = -1e18;
      printf("ok\n");
    } else if (strcmp(line, "stop") == 0) {
      printf("{\"reports\":%d,\"updates\":[", nreports);
      for (int i = 0; i < nupdates; i++) printf("%s%.1f", i ? "," : "", updates[i]);
      printf("]}\n");
    } else {
      printf("{\"error\":\"unknown command\"}\n");
    }
  }
  XDamageDestroy(dpy, damage);
  XCloseDisplay(dpy);
  return 0;
}
