/* The UI engine's C interface as the Windows host uses it.
 *
 * Plain C across the DLL boundary: opaque handles, UTF-16 paths, UTF-8 arguments. Every text
 * handed in is copied by the engine before the call returns. */
#ifndef KASSOLTO_ENGINE_H_
#define KASSOLTO_ENGINE_H_

#include <stddef.h>
#include <windows.h>

#ifdef KASSOLTO_ENGINE_BUILDING
#define KE_EXPORT __declspec(dllexport)
#else
#define KE_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KeEngine* KeEngineRef;
typedef struct KeViewController* KeViewControllerRef;
typedef struct KeView* KeViewRef;
typedef struct KePluginRegistrar* KePluginRegistrarRef;

typedef struct {
    const wchar_t* assetsPath;             /* folder of the application's assets */
    const wchar_t* icuDataPath;            /* ICU data file */
    const wchar_t* applicationLibraryPath; /* the compiled application library */
    const char* entryPointName;            /* NULL or "" for the default entry point */
    int entryPointArgumentCount;
    const char** entryPointArguments; /* UTF-8 */
} KeEngineProperties;

typedef void (*KeNextFrameCallback)(void* userData);

/* A plugin's answer to a method call from the application; returns nonzero when handled. */
typedef int (*KeMethodHandler)(const char* method, const char* argument, void* userData);

/* NULL on failure, among others when the application library file does not exist. */
KE_EXPORT KeEngineRef KeEngineCreate(const KeEngineProperties* properties);

/* Takes the engine in every outcome: on failure the engine has been ended. */
KE_EXPORT KeViewControllerRef KeViewControllerCreate(int width, int height, KeEngineRef engine);
/* Ends the view and the engine. */
KE_EXPORT void KeViewControllerDestroy(KeViewControllerRef controller);
KE_EXPORT KeViewRef KeViewControllerGetView(KeViewControllerRef controller);
KE_EXPORT void KeViewControllerForceRedraw(KeViewControllerRef controller);
/* Gives a top-level window message to the engine first. Returns nonzero when the engine
 * consumed it; *result then holds the message's result. */
KE_EXPORT int KeViewControllerHandleTopLevelWindowProc(KeViewControllerRef controller, HWND window,
                                                       UINT message, WPARAM wparam, LPARAM lparam,
                                                       LRESULT* result);

KE_EXPORT HWND KeViewGetHwnd(KeViewRef view);

KE_EXPORT KePluginRegistrarRef KeEngineGetPluginRegistrar(KeEngineRef engine,
                                                          const char* pluginName);
KE_EXPORT void KePluginRegistrarSetMethodHandler(KePluginRegistrarRef registrar,
                                                 KeMethodHandler handler, void* userData);
/* The callback runs once, on the UI thread, after the engine's next frame. */
KE_EXPORT void KeEngineSetNextFrameCallback(KeEngineRef engine, KeNextFrameCallback callback,
                                            void* userData);
KE_EXPORT void KeEngineReloadSystemFonts(KeEngineRef engine);

/* DPI of a monitor, 96 meaning 100 %; never 0. */
KE_EXPORT UINT KeGetDpiForMonitor(HMONITOR monitor);
/* Re-binds the engine's output to the process's standard streams after they were reopened. */
KE_EXPORT void KeResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
