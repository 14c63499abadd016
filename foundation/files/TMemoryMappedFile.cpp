/*
 * Maps an open disk file into memory and hands out views, each covering a range of it. A
 * constructor passes through Init to CreateMapping and, for a whole mapping, to CreateView, whose
 * TView constructor does the actual mapping. Views are kept in m_views, which the view calls share
 * under one lock; the same thread takes that lock again in nested calls, so it must be re-entrant.
 * Teardown runs views first, then the mapping handle, then the file. Resizing goes through the
 * same teardown, so addresses taken before it are dead afterwards.
 */
#include "foundation/files/TMemoryMappedFile.h"

#include "foundation/files/FileSupport.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/text/MessageIds.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace {

// One lock for the views of all mapped files, built with the process-wide
// locks before the library's global object.
__attribute__((init_priority(204))) TCriticalSection s_viewLock;

// Callers must read the error code before calling, since later system calls may overwrite it.
// Running out of address space gets its own message, apart from other mapping failures.
[[noreturn]] void RaiseMappingError(DWORD error) {
  if (error == ERROR_NOT_ENOUGH_MEMORY) {
    FileSupport::Raise(kMsgVirtualMemoryFull, ERROR_NOT_ENOUGH_MEMORY);
  }
  FileSupport::Raise(kMsgFileMappingFailed, error);
}

} // namespace

// When Map raises, the constructor fails and the destructor does not run, so the fields are set to
// an unmapped state first and CreateView never appends a broken view.
TMemoryMappedFile::TView::TView(TMemoryMappedFile& owner, unsigned long offset, unsigned long size)
    : m_owner(&owner), m_address(nullptr), m_size(0), m_offset(0), m_end(0), m_references(0) {
  Map(offset, size);
}

TMemoryMappedFile::TView::~TView() {
  TAutoCriticalSection lock(s_viewLock);
  Unmap();
}

void TMemoryMappedFile::TView::Map(unsigned long offset, unsigned long size) {
  TAutoCriticalSection lock(s_viewLock);
  m_references = 1;
  m_offset = offset;
  // An empty file has no mapping handle. Asking it for a view raises ERROR_INVALID_HANDLE, chosen
  // here because no system call has run that could have set the last error.
  void* address = m_owner->m_mapping == nullptr
                      ? nullptr
                      : MapViewOfFile(m_owner->m_mapping, m_owner->m_viewAccess, 0, offset, size);
  if (address == nullptr) {
    DWORD const error = m_owner->m_mapping == nullptr ? ERROR_INVALID_HANDLE : GetLastError();
    RaiseMappingError(error);
  }
  m_address = static_cast<char*>(address);
  m_size = size != 0 ? size : m_owner->m_mappingSize;
  m_end = m_offset + m_size;
}

// Clearing the address makes a second call harmless, which matters when Remap unmapped the view
// and the new mapping then failed: the destructor still comes through here.
void TMemoryMappedFile::TView::Unmap() {
  if (m_address != nullptr) {
    UnmapViewOfFile(m_address);
    m_address = nullptr;
  }
}

// The old address is given up before the new range is mapped, so pointers into this view die even
// when mapping fails. With a mapping of 200000 bytes and offset 65536 the new view spans 134464
// bytes. Windows accepts only offsets that are multiples of its allocation granularity.
void TMemoryMappedFile::TView::Remap(unsigned long offset) {
  TAutoCriticalSection lock(s_viewLock);
  Unmap();
  unsigned long const size = offset < m_owner->m_mappingSize ? m_owner->m_mappingSize - offset : 0;
  Map(offset, size);
}

TMemoryMappedFile::TMemoryMappedFile(TFileName const& name, int openFlags, bool mapWhole,
                                     unsigned long size)
    : m_mapping(nullptr), m_file(nullptr), m_mappingSize(0), m_requestedSize(0),
      m_views(true, nullptr), m_viewAccess(FILE_MAP_READ), m_ownsFile(true),
      m_protection(PAGE_READONLY) {
  // Asked before the file is opened, because opening may create it and the answer would then be
  // useless for the cleanup below.
  bool const existed = TFile::Exist(name, TFile::T_File);
  try {
    void* place = FindBase2().AllocMem(sizeof(TFile));
    if (place == nullptr) {
      throw std::bad_alloc();
    }
    try {
      m_file = new (place) TFile(name, openFlags);
    } catch (...) {
      // The object was never built, so only its raw memory goes back. m_file is still null, which
      // keeps the outer handler from destroying it.
      NH_Heap::FreeMem(place);
      throw;
    }
    Init(mapWhole, size);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so its work is repeated here in
    // the same order. The delete mark has to be set before the file object is destroyed.
    DeleteAllViews();
    CloseMapping();
    if (m_file != nullptr) {
      if (!existed) {
        m_file->SetDeleteOnClose();
      }
      m_file->~TFile();
      NH_Heap::FreeMem(m_file);
      m_file = nullptr;
    }
    throw;
  }
}

TMemoryMappedFile::TMemoryMappedFile(TFile& file, bool mapWhole, unsigned long size)
    : m_mapping(nullptr), m_file(&file), m_mappingSize(0), m_requestedSize(0),
      m_views(true, nullptr), m_viewAccess(FILE_MAP_READ), m_ownsFile(false),
      m_protection(PAGE_READONLY) {
  try {
    Init(mapWhole, size);
  } catch (...) {
    // The file belongs to the caller and stays open, even though mapping it failed.
    DeleteAllViews();
    CloseMapping();
    throw;
  }
}

TMemoryMappedFile::~TMemoryMappedFile() {
  DeleteAllViews();
  CloseMapping();
  if (m_ownsFile && m_file != nullptr) {
    m_file->~TFile();
    NH_Heap::FreeMem(m_file);
    m_file = nullptr;
  }
}

void TMemoryMappedFile::Init(bool mapWhole, unsigned long size) {
  if (!m_file->IsOpen()) {
    FileSupport::RaiseNamed(kMsgFileOpenFailed, m_file->GetName(), GetLastError());
  }
  // The view access has to be compatible with the protection of the mapping. Windows has no
  // write-only page protection, so a file opened for writing alone still gets PAGE_READWRITE.
  long const flags = m_file->GetOpenFlags();
  if (flags & TFile::OF_ReadWrite) {
    m_protection = PAGE_READWRITE;
    m_viewAccess = FILE_MAP_READ | FILE_MAP_WRITE;
  } else if (flags & TFile::OF_Write) {
    m_protection = PAGE_READWRITE;
    m_viewAccess = FILE_MAP_WRITE;
  } else {
    m_protection = PAGE_READONLY;
    m_viewAccess = FILE_MAP_READ;
  }
  unsigned long const fileSize = static_cast<unsigned long>(m_file->GetFileSize());
  // The system refuses to map zero bytes: an empty file has no block, which
  // GetStart and GetSize report as null and 0.
  if (size == 0 && fileSize == 0) {
    m_mappingSize = 0;
    m_requestedSize = 0;
    return;
  }
  CreateMapping(size);
  // Size 0 takes the file as it is: a 4096-byte file gives a mapping of 4096. A size of 65536 for
  // the same file, opened for reading and writing, makes the system extend it to 65536 when the
  // mapping is created.
  m_mappingSize = size != 0 ? size : fileSize;
  m_requestedSize = m_mappingSize;
  if (mapWhole) {
    CreateView(0, 0);
  }
}

void TMemoryMappedFile::CreateMapping(unsigned long size) {
  m_mapping = CreateFileMappingA(m_file->GetHandle(), nullptr, m_protection, 0, size, nullptr);
  if (m_mapping == nullptr) {
    DWORD const error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY) {
      FileSupport::Raise(kMsgVirtualMemoryFull, ERROR_NOT_ENOUGH_MEMORY);
    }
    // Creating a mapping larger than the file makes the file grow, so a full disk can show up
    // here. It is tested first so that it is reported as such and not as a general mapping
    // failure.
    TFile::ThrowExceptionIfFullDisk(static_cast<long>(error), m_file->GetName());
    FileSupport::Raise(kMsgFileMappingFailed, error);
  }
}

void TMemoryMappedFile::CloseMapping() {
  if (m_mapping != nullptr) {
    CloseHandle(m_mapping);
    m_mapping = nullptr;
  }
}

// Also closes a file borrowed from the caller, which the destructor leaves alone. The TFile object
// itself stays until destruction.
void TMemoryMappedFile::Close() {
  DeleteAllViews();
  CloseMapping();
  if (m_file != nullptr) {
    m_file->Close();
  }
}

TMemoryMappedFile::TView* TMemoryMappedFile::CreateView(unsigned long offset, unsigned long size) {
  TAutoCriticalSection lock(s_viewLock);
  TView* view = new TView(*this, offset, size);
  m_views.Append(view);
  return view;
}

// Drops the view whatever its reference count says; holders that share a view through
// FindElseCreate should use Release.
void TMemoryMappedFile::CloseView(TView* view) {
  TAutoCriticalSection lock(s_viewLock);
  if (view != nullptr) {
    m_views.Delete(view);
  }
}

TMemoryMappedFile::TView* TMemoryMappedFile::FindElseCreate(unsigned long offset,
                                                            unsigned long size) {
  TAutoCriticalSection lock(s_viewLock);
  for (TListElement* e = m_views.GetFirst(); e != nullptr; e = e->GetNext()) {
    TView* view = static_cast<TView*>(e);
    // The view found may begin before the requested offset, so the caller must add offset minus
    // GetOffset to its address. A request for 8192 bytes at 4096 ends at 12288 and fits a view of
    // 0 to 65536.
    if (view->m_offset <= offset && offset + size <= view->m_end) {
      ++view->m_references;
      return view;
    }
  }
  return CreateView(offset, size);
}

void TMemoryMappedFile::Release(TView* view) {
  TAutoCriticalSection lock(s_viewLock);
  // A new view starts with a count of 1, so each CreateView or FindElseCreate needs one Release.
  // The view must not be touched after the last one.
  if (view != nullptr && --view->m_references <= 0) {
    m_views.Delete(view);
  }
}

void TMemoryMappedFile::FlushViews() {
  TAutoCriticalSection lock(s_viewLock);
  for (TListElement* e = m_views.GetFirst(); e != nullptr; e = e->GetNext()) {
    TView* view = static_cast<TView*>(e);
    // Starts writing the changed pages to the file but does not wait until the disk has them.
    FlushViewOfFile(view->m_address, view->m_size);
  }
}

char* TMemoryMappedFile::GetStart() const {
  TView* view = GetView();
  return view != nullptr ? view->m_address : nullptr;
}

unsigned long TMemoryMappedFile::GetSize() const {
  TView* view = GetView();
  return view != nullptr ? view->m_size : 0;
}

TMemoryMappedFile::TView* TMemoryMappedFile::GetView() const {
  return static_cast<TView*>(m_views.GetFirst());
}

TMemoryMappedFile::TView* TMemoryMappedFile::GetView(int index) const {
  return static_cast<TView*>(m_views.Element(index));
}

void TMemoryMappedFile::DeleteAllViews() {
  TAutoCriticalSection lock(s_viewLock);
  m_views.DeleteAll();
}

// A mapping object cannot change its size, so the views and the handle are dropped and built
// again. The caller must fetch all addresses anew. Null can mean that nothing changed, that the
// file is empty or that no whole view was wanted.
char* TMemoryMappedFile::SetFileSize(unsigned long newSize, bool mapWhole, bool zeroFill) {
  TAutoCriticalSection lock(s_viewLock);
  // An empty file has no mapping yet but can still be given a size.
  bool const open = m_file != nullptr && m_file->IsOpen();
  if (newSize == m_mappingSize || !open) {
    return nullptr;
  }
  // Kept because m_mappingSize is overwritten below, while the zero fill needs to know where the
  // old data ended.
  unsigned long const oldSize = m_mappingSize;
  DeleteAllViews();
  CloseMapping();
  if (newSize == 0 && m_file->GetFileSize() == 0) {
    m_mappingSize = 0;
    m_requestedSize = 0;
    return nullptr;
  }
  CreateMapping(newSize);
  m_mappingSize = static_cast<unsigned long>(m_file->GetFileSize());
  m_requestedSize = newSize != 0 ? newSize : m_mappingSize;
  if (!mapWhole) {
    return nullptr;
  }
  TView* view = CreateView(0, 0);
  // Growing from 1000 to 5000 bytes clears the 4000 bytes from 1000 on and leaves the old data
  // untouched.
  if (zeroFill && newSize > oldSize && view->m_size >= newSize) {
    std::memset(view->m_address + oldSize, 0, newSize - oldSize);
  }
  return view->m_address;
}
