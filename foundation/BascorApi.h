// Export macro of the foundation library Bascor: classes and functions marked
// with it are exported when the library is built and imported by its users.
#ifndef FOUNDATION_BASCORAPI_H
#define FOUNDATION_BASCORAPI_H

#if defined(BASCOR_BUILD)
#define BASCOR_API __declspec(dllexport)
#else
#define BASCOR_API __declspec(dllimport)
#endif

#endif
