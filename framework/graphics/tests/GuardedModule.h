// A module image made in memory for the readers of a module's resources:
// each resource's data ends right before a page that may not be touched, so
// a reader that takes one byte past its resource faults instead of reading
// whatever the linker put there. The system's resource functions (FindResource,
// LoadResource, SizeofResource) read it as they read a loaded module: they
// walk the image's resource directory from its headers.
#ifndef FRAMEWORK_GRAPHICS_TESTS_GUARDEDMODULE_H
#define FRAMEWORK_GRAPHICS_TESTS_GUARDEDMODULE_H

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace GraphicsTest {

class TGuardedModule {
public:
  struct TSlot {
    int Type;
    int Id;
  };
  // One resource for each slot, of at most `capacity` bytes, each in the
  // neutral language; all start empty.
  TGuardedModule(std::vector<TSlot> const& slots, std::size_t capacity = 4096);
  ~TGuardedModule();
  TGuardedModule(TGuardedModule const&) = delete;
  TGuardedModule& operator=(TGuardedModule const&) = delete;

  bool IsValid() const { return Base != nullptr; }
  HINSTANCE Handle() const { return reinterpret_cast<HINSTANCE>(Base); }
  // The slot's resource becomes these bytes, placed to end at its guard page.
  void Set(std::size_t slot, std::vector<unsigned char> const& bytes);

private:
  unsigned char* Base = nullptr;
  std::size_t Page = 0;
  std::size_t SlotPages = 0;
  std::vector<IMAGE_RESOURCE_DATA_ENTRY*> Entries;
  std::vector<unsigned char*> SlotEnds;
};

// The bytes of a commented hex listing ('#' starts a comment); empty when the
// file cannot be read.
std::vector<unsigned char> ReadHexListing(std::string const& path);

} // namespace GraphicsTest

#endif
