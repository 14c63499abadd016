// Where a file finds the background threads that read ahead and write behind
// for it. Their owner, the library's root object, registers them for its own
// lifetime; before the library has loaded and after it unloads there are none,
// and files then read and write at once.
#ifndef FOUNDATION_FILES_FILETHREADS_H
#define FOUNDATION_FILES_FILETHREADS_H

class TParallelReader;
class TParallelWriter;

struct TFileThreads {
  TParallelReader& reader;
  TParallelWriter& writer;
};

// Null while none are registered.
TFileThreads* GetFileThreads();
// For the owner only: its threads once they are built, null before they go.
void RegisterFileThreads(TFileThreads* threads);

#endif
