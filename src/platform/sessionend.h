// The ways a desktop ends a program besides its close button: SIGTERM and
// SIGINT (a kill, the session's end, Ctrl+C in a terminal), the session
// manager's request to save, and a quit that reaches the application some
// other way. Each closes the main window as its close button does, so the
// window's close handler writes and closes everything.
#pragma once

class QWidget;

namespace tv {

// SIGTERM and SIGINT close `window` from the event loop (the signal handler
// only writes a byte to a socket). Installs the handlers; call once.
void CloseOnTerminateSignal(QWidget* window);

// The session manager's commitDataRequest and the application's aboutToQuit
// close `window`. The window's close handler must stand being reached twice.
void CloseOnSessionEnd(QWidget* window);

}  // namespace tv
