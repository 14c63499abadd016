// Export macro of the image library Pictrel: classes and functions marked with
// it are exported when the library is built and imported by its users.
#ifndef IMAGING_PICTRELAPI_H
#define IMAGING_PICTRELAPI_H

#if defined(PICTREL_BUILD)
#define PICTREL_API __declspec(dllexport)
#else
#define PICTREL_API __declspec(dllimport)
#endif

#endif
