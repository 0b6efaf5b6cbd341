/* The URL-opening plugin: lets the application open web addresses in the default browser. */
#ifndef KASSOLTO_URL_OPENER_H_
#define KASSOLTO_URL_OPENER_H_

#include "kassolto_engine.h"

#ifdef KASSOLTO_URL_OPENER_BUILDING
#define KUO_EXPORT __declspec(dllexport)
#else
#define KUO_EXPORT __declspec(dllimport)
#endif

/* The registrar name under which the host registers this plugin. */
#define KASSOLTO_URL_OPENER_REGISTRAR_NAME "KassoltoUrlOpenerPlugin"

#ifdef __cplusplus
extern "C" {
#endif

KUO_EXPORT void KassoltoUrlOpenerRegisterWithRegistrar(KePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
