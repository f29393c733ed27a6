// A Linux drag source of the test's own: drags one file, as a file manager does, through the
// X drag-and-drop protocol (XDND, version 5) onto the X window under a point of the screen.
//
//   xdnd-drag-source drop URI X Y   drags URI (file:///...) onto the window at root point X, Y
//   xdnd-drag-source close WINDOW   asks the top-level X window WINDOW to close, as a title
//                                   bar's close button does (WM_DELETE_WINDOW)
//
// Exit status 0 when the target took the drop (or the close request was sent), 1 otherwise.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sent in the top byte of XdndEnter's second word, where the target reads the protocol version the
// source speaks.
constexpr long kXdndVersion = 5;

// The atoms are interned once per connection, and the same values are used for every message and
// property in the drag.
struct Atoms {
  // Named ...Atom: Xlib defines Status as a macro.
  Atom AwareAtom, EnterAtom, PositionAtom, StatusAtom, DropAtom, FinishedAtom, SelectionAtom,
      ActionCopyAtom, UriListAtom, TypeListAtom;
};

Atoms InternAtoms(Display* display) {
  // With only_if_exists False, XInternAtom creates any atom the server does not yet know, so every
  // field gets an atom.
  auto a = [display](const char* name) { return XInternAtom(display, name, False); };
  return {a("XdndAware"),     a("XdndEnter"),    a("XdndPosition"),  a("XdndStatus"),
          a("XdndDrop"),      a("XdndFinished"), a("XdndSelection"), a("XdndActionCopy"),
          a("text/uri-list"), a("XdndTypeList")};
}

bool IsXdndAware(Display* display, Window window, Atom aware) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most one long of the XdndAware property. Any non-empty value counts; the version the
  // window announces is not compared with kXdndVersion.
  const int status = XGetWindowProperty(display, window, aware, 0, 1, False, AnyPropertyType, &type,
                                        &format, &items, &after, &data);
  // Xlib allocates data even for a short or empty property, so it is freed on every path.
  if (data != nullptr) XFree(data);
  return status == Success && type != None && items > 0;
}

// The deepest window under the root point that announces XDND, searching from the root down.
Window TargetAt(Display* display, Window root, int x, int y, Atom aware) {
  Window target = None;
  Window current = root;
  for (;;) {
    // The root is never taken as the target, and a deeper aware window replaces a shallower one.
    if (current != root && IsXdndAware(display, current, aware)) target = current;
    int childX = 0, childY = 0;
    Window child = None;
    // The root point is translated into current's coordinates; child is the child of current that
    // contains it, or None at the bottom of the stack, where the search ends.
    if (!XTranslateCoordinates(display, root, current, x, y, &childX, &childY, &child) ||
        child == None) {
      return target;
    }
    current = child;
  }
}

void SendClientMessage(Display* display, Window target, Atom type, const long* data) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  // Format 32 carries five longs, so data must point at five values.
  event.xclient.format = 32;
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  // With an empty event mask, the X server delivers the event to the client that created the
  // target window.
  XSendEvent(display, target, False, NoEventMask, &event);
  // The event is flushed at once, because the caller may next sleep or wait for a reply.
  XFlush(display);
}

// Hands the dragged data to whoever asks for it, in the type it asks for.
void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& request,
                            const Atoms& atoms, const std::string& uriList) {
  XEvent reply = {};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // A property of None in the reply tells the requestor the conversion failed, which is the answer
  // to any type other than the two handled.
  reply.xselection.property = None;
  if (request.target == atoms.UriListAtom || request.target == XA_STRING) {
    // When a requestor names no property, the data is stored under the target atom instead.
    const Atom property = request.property != None ? request.property : request.target;
    // Format 8 stores the URI list as bytes in the requestor's property, replacing any earlier
    // value.
    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uriList.data()),
                    static_cast<int>(uriList.size()));
    reply.xselection.property = property;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

int Drop(const std::string& uri, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const Atoms atoms = InternAtoms(display);
  const Window root = DefaultRootWindow(display);
  // The 1 × 1 window is never mapped; it only owns XdndSelection and names the source in every
  // message.
  const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Window target = TargetAt(display, root, x, y, atoms.AwareAtom);
  if (target == None) {
    std::fprintf(stderr, "no XDND target at %d,%d\n", x, y);
    return 1;
  }
  // text/uri-list ends each line with CR LF.
  const std::string uriList = uri + "\r\n";
  // The selection is owned before XdndEnter, so the target's request for the data always finds an
  // owner.
  XSetSelectionOwner(display, atoms.SelectionAtom, source, CurrentTime);

  const long sourceId = static_cast<long>(source);
  // Bit 0 of the second word is left clear: the offered types are only those in words 2 to 4, here
  // just text/uri-list.
  const long enter[5] = {sourceId, kXdndVersion << 24, static_cast<long>(atoms.UriListAtom), 0, 0};
  SendClientMessage(display, target, atoms.EnterAtom, enter);
  // The root point is packed with x in the high 16 bits, so x = 300, y = 200 gives 300 × 65536 +
  // 200 = 19661000; the last word asks for a copy.
  const long position[5] = {sourceId, 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                            static_cast<long>(atoms.ActionCopyAtom)};
  SendClientMessage(display, target, atoms.PositionAtom, position);

  enum class Stage { WaitingForStatus, Dropped };
  Stage stage = Stage::WaitingForStatus;
  bool accepted = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // Every pending event is handled before the next pause, because a selection request can come
    // at any stage.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        AnswerSelectionRequest(display, event.xselectionrequest, atoms, uriList);
      } else if (event.type == ClientMessage && event.xclient.message_type == atoms.StatusAtom &&
                 stage == Stage::WaitingForStatus) {
        // Bit 0 of XdndStatus's second word is set when the target will accept a drop at this
        // position.
        accepted = (event.xclient.data.l[1] & 1) != 0;
        if (!accepted) {
          std::fprintf(stderr, "the target refuses the drop\n");
          return 1;
        }
        const long drop[5] = {sourceId, 0, CurrentTime, 0, 0};
        SendClientMessage(display, target, atoms.DropAtom, drop);
        // Once dropped, a further XdndStatus does not match and so sends no second XdndDrop.
        stage = Stage::Dropped;
      } else if (event.type == ClientMessage && event.xclient.message_type == atoms.FinishedAtom) {
        XCloseDisplay(display);
        return 0;
      }
    }
    // A 10 ms pause between polls, up to the 20-second deadline.
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  // The message names the stage that timed out: no XdndStatus, or no XdndFinished after the drop.
  std::fprintf(stderr, "no answer from the target (%s)\n",
               stage == Stage::WaitingForStatus ? "status" : "finished");
  return 1;
}

int Close(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // WM_PROTOCOLS carries the WM_DELETE_WINDOW atom in the first word and the timestamp in the
  // second, as a window manager sends it.
  const long request[5] = {static_cast<long>(deleteWindow), CurrentTime, 0, 0, 0};
  SendClientMessage(display, window, protocols, request);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "drop") == 0) {
    // atoi gives 0 for text that is not a number, so bad coordinates become the root's edge and
    // are not rejected.
    return Drop(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    // With base 0, strtoul reads the window id as hex when it has a 0x prefix and as decimal
    // otherwise.
    return Close(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  }
  // Any other argument count or verb exits with status 2, apart from the 1 used for a failed drop.
  std::fprintf(stderr, "usage: %s drop URI X Y | close WINDOW\n", argv[0]);
  return 2;
}
