#pragma once
// The main thread's event loop of the standalone program while SDL video runs and no
// window exists yet: it reads SDL's events, posts 'QWIT' to the application when SDL
// reports a quit request (SIGINT and SIGTERM among them), drains the application's
// main-thread calls, and returns once the application has quit. In between it sleeps until
// a wake-up is pushed, the next main-thread call falls due or, at the latest, a quarter of a
// second has passed (SDL reports signals only when its queue is read).

// Installs the loop and its wake-up events as the toolkit hooks. Call on the main thread
// after SDL video has started; without video the built-in loop stays.
void InstallProgramEventLoop();
