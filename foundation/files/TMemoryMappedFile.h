// A file mapped into memory through the system's file mapping, handing out
// views of it: the whole file as one block, or parts shared by reference count.
// Every view operation of every mapped file holds one process-wide lock. An
// empty file maps to no block at all rather than failing.
#ifndef FOUNDATION_FILES_TMEMORYMAPPEDFILE_H
#define FOUNDATION_FILES_TMEMORYMAPPEDFILE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFile.h"

class BASCOR_API TMemoryMappedFile : public TFileObject {
public:
  class BASCOR_API TView : public TListElement {
  public:
    // Maps [offset, offset + size) (size 0: to the end of the mapping).
    TView(TMemoryMappedFile& owner, unsigned long offset, unsigned long size);
    ~TView() override;

    char* GetAddress() const { return m_address; }
    unsigned long GetSize() const { return m_size; }
    unsigned long GetOffset() const { return m_offset; }
    unsigned long GetEnd() const { return m_end; }
    long GetReferenceCount() const { return m_references; }
    // Maps again from the new offset to the end of the mapping.
    void Remap(unsigned long offset);

  private:
    friend class TMemoryMappedFile;
    void Map(unsigned long offset, unsigned long size);
    void Unmap();

    TMemoryMappedFile* m_owner;
    char* m_address;
    unsigned long m_size;
    unsigned long m_offset;
    unsigned long m_end;
    long m_references;
  };

  // Opens the named file itself; a file that did not exist before is removed
  // again when mapping fails.
  TMemoryMappedFile(TFileName const& name, int openFlags, bool mapWhole, unsigned long size);
  // Maps an open file of the caller, who keeps it.
  TMemoryMappedFile(TFile& file, bool mapWhole, unsigned long size);
  ~TMemoryMappedFile() override;
  TMemoryMappedFile(TMemoryMappedFile const&) = delete;
  TMemoryMappedFile& operator=(TMemoryMappedFile const&) = delete;

  void Close();
  TView* CreateView(unsigned long offset, unsigned long size);
  void CloseView(TView* view);
  // A view holding the whole range, its count raised, or a new one.
  TView* FindElseCreate(unsigned long offset, unsigned long size);
  void Release(TView* view);
  void FlushViews();

  // The first view's address and size; null and 0 without views.
  char* GetStart() const;
  unsigned long GetSize() const;
  TView* GetView() const;
  TView* GetView(int index) const;
  TDoubleList& GetViews() { return m_views; }
  void DeleteAllViews();
  TFile* GetFile() const { return m_file; }
  long GetFileSize() const override { return static_cast<long>(m_mappingSize); }
  bool IsMapped() const { return m_mapping != nullptr; }

  // Maps the file again at the new size (growing it); with mapWhole the
  // result is the new whole view, else null. Null when nothing changes.
  char* SetFileSize(unsigned long newSize, bool mapWhole, bool zeroFill);

private:
  void Init(bool mapWhole, unsigned long size);
  void CreateMapping(unsigned long size);
  void CloseMapping();

  void* m_mapping;
  TFile* m_file;
  unsigned long m_mappingSize;
  unsigned long m_requestedSize;
  TDoubleList m_views;
  unsigned long m_viewAccess;
  bool m_ownsFile;
  unsigned long m_protection;
};

#endif
