/* Asks a top-level window to close the way a window manager's close button does: it sends
 * WM_DELETE_WINDOW. Usage: x11-close <window title> [<process id>]
 * With a process id, only a window of that process (_NET_WM_PID) counts, so tests running side by
 * side never close each other's windows. */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

static long window_pid(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    Atom prop = XInternAtom(d, "_NET_WM_PID", True);
    if (prop != None && XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                           &after, &data) == Success && data) {
        if (count == 1 && format == 32) pid = (long)*(unsigned long*)data;
        XFree(data);
    }
    return pid;
}

static long wanted_pid = -1;

static Window find_by_name(Display* d, Window w, const char* name) {
    char* title = NULL;
    if (XFetchName(d, w, &title) && title) {
        int same = strcmp(title, name) == 0;
        XFree(title);
        XWindowAttributes attrs;
        // Toolkits keep hidden helper windows with the same title; only a shown one is the window.
        int shown = XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable;
        if (same && shown && (wanted_pid < 0 || window_pid(d, w) == wanted_pid)) return w;
    }
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; i++) found = find_by_name(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) { fprintf(stderr, "usage: x11-close <window title> [<process id>]\n"); return 2; }
    if (argc == 3) wanted_pid = atol(argv[2]);
    Display* d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "x11-close: no display\n"); return 2; }
    Window w = find_by_name(d, DefaultRootWindow(d), argv[1]);
    if (!w) { fprintf(stderr, "x11-close: no window titled %s\n", argv[1]); return 1; }
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
