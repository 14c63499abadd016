// Export macro of the window framework library Uvelle: classes and functions
// marked with it are exported when the library is built and imported by its
// users.
#ifndef FRAMEWORK_UVELLEAPI_H
#define FRAMEWORK_UVELLEAPI_H

#if defined(UVELLE_BUILD)
#define UVELLE_API __declspec(dllexport)
#else
#define UVELLE_API __declspec(dllimport)
#endif

#endif
