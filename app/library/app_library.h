/* The application library's C entry, as the Windows engine calls it.
 *
 * All calls run on the thread that called kassolto_app_start, which must be the thread whose
 * message loop drives the application. Texts are UTF-8 in and UTF-16 out. */
#ifndef KASSOLTO_APP_LIBRARY_H_
#define KASSOLTO_APP_LIBRARY_H_

#include <stdint.h>

#if defined(_WIN32) && defined(KASSOLTO_APP_LIBRARY_BUILDING)
#define KASSOLTO_APP_EXPORT __declspec(dllexport)
#else
#define KASSOLTO_APP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Shows a message that ends the start (the library has no window then). */
typedef void (*KassoltoAppFatalMessage)(const uint16_t* text, void* userData);
/* Runs twice: after the main window's first paint (loaded 0), and after its first paint once
 * the first load of its data has been shown (loaded 1). */
typedef void (*KassoltoAppPainted)(int loaded, void* userData);

/* Creates the application object, locks the data folder and opens the database. Returns 0, or
 * the exit code of a start that has ended (the message was shown through fatalMessage and the
 * library is shut down again). */
KASSOLTO_APP_EXPORT int kassolto_app_start(int argc, const char** argv,
                                           KassoltoAppFatalMessage fatalMessage, void* userData);

/* Creates the main window as a child of the native window parent, width x height physical
 * pixels. Returns the main window's native handle, 0 on failure. */
KASSOLTO_APP_EXPORT uintptr_t kassolto_app_create_window(uintptr_t parent, int width, int height,
                                                         KassoltoAppPainted painted,
                                                         void* userData);

/* Deletes the objects whose deletion was deferred, as an event loop would after each turn.
 * Does nothing while a nested loop (a modal dialog) runs, which does it itself, or while an
 * event is being delivered. */
KASSOLTO_APP_EXPORT void kassolto_app_flush_deferred_deletes(void);

/* Whether the main window may go now. While a nested loop runs it may not: the modal dialogs
 * and popups are closed instead, and the caller asks again once they have returned. */
KASSOLTO_APP_EXPORT int kassolto_app_may_close(void);

/* Ends the application: the main window, the database (its write-ahead log checkpointed) and
 * the data folder's lock. Safe to call more than once. */
KASSOLTO_APP_EXPORT void kassolto_app_shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
