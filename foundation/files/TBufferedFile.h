// The data of one channel of a TMultiFileBuffer: a range of a file cut into
// frames, which fills the buffers it is asked for, either by page-aligned reads
// of a TFile (classic) or with views of a TMemoryMappedFile (mapped). Every
// buffer boundary is a whole number of frames from the data start.
#ifndef FOUNDATION_FILES_TBUFFEREDFILE_H
#define FOUNDATION_FILES_TBUFFEREDFILE_H

#include "foundation/BascorApi.h"
#include "foundation/files/TMultiFileBuffer.h"

class BASCOR_API TBufferedFile {
public:
  // All seven equal to the values given at construction.
  bool IsSameFile(TFileObject& file, long dataStart, long dataLength, long elementsPerFrame,
                  long elementSize, long bufferSize, bool openSize) const;
  void UpdateSizeOfFile(long dataLength) { m_dataLength = dataLength; }

  TFileObject& GetFile() const { return *m_file; }
  long GetReadSize() const { return m_readSize; }
  long GetBufferSize() const { return m_bufferSize; }
  long GetElementsPerFrame() const { return m_elementsPerFrame; }
  long GetElementSize() const { return m_elementSize; }
  long GetFrameSize() const { return m_frameSize; }
  bool HasOpenSize() const { return m_openSize; }
  long GetDataStart() const { return m_dataStart; }
  long GetDataLength() const { return m_dataLength; }
  TMultiFileBuffer* GetOwner() const { return m_owner; }
  int GetChannel() const { return static_cast<int>(m_channel); }

protected:
  friend class TMultiFileBuffer;
  using TBuffer = TMultiFileBuffer::TBuffer;

  TBufferedFile(TFileObject& file, long dataStart, long dataLength, long elementsPerFrame,
                long elementSize, long bufferSize, long readSize, bool openSize);
  TBufferedFile(TBufferedFile const&) = default;
  TBufferedFile& operator=(TBufferedFile const&) = delete;
  virtual ~TBufferedFile();

  virtual void OnWriteBufferRequest(long offset, TBuffer& buffer, bool newBuffer) = 0;
  virtual void OnDataRequest(long offset, TBuffer& buffer, bool forward, TBuffer* hint) = 0;
  virtual void FlushCurrentWriteBuffer(long upTo) = 0;
  virtual void ValidateWriting(long upTo, long newFileSize, unsigned long reopenFlags,
                               bool reopen) = 0;
  virtual void AdjustWriteBufferSize() = 0;

  // The first frame boundary at or after (up) or at or before (down) offset.
  long FrameUp(long offset) const;
  long FrameDown(long offset) const;

  TFileObject* m_file;
  long m_readSize;
  long m_bufferSize;
  long m_elementsPerFrame;
  long m_elementSize;
  long m_frameSize;
  bool m_openSize;
  TMultiFileBuffer* m_owner;
  long m_channel;
  long m_dataStart;
  long m_dataLength;
  long m_requestedDataLength;
  long m_requestedBufferSize;
};

// Reads through the file's aligned, cached reads; writes through 64 KB blocks.
class BASCOR_API TClassicBufferedFile : public TBufferedFile {
public:
  static constexpr long kWriteBlockSize = 65536;

  // The channel's buffered file when it already is this one, else a new one.
  static TBufferedFile* Register(TMultiFileBuffer& owner, int channel, TFile& file, long dataStart,
                                 long dataLength, long elementsPerFrame, long elementSize,
                                 long bufferSize, bool openSize);

  TClassicBufferedFile(TFileObject& file, long dataStart, long dataLength, long elementsPerFrame,
                       long elementSize, long bufferSize, bool openSize);
  TClassicBufferedFile(TClassicBufferedFile const&) = default;
  ~TClassicBufferedFile() override;

protected:
  void OnWriteBufferRequest(long offset, TBuffer& buffer, bool newBuffer) override;
  void OnDataRequest(long offset, TBuffer& buffer, bool forward, TBuffer* hint) override;
  void FlushCurrentWriteBuffer(long upTo) override;
  void ValidateWriting(long upTo, long newFileSize, unsigned long reopenFlags,
                       bool reopen) override;
  void AdjustWriteBufferSize() override;
  static long ValidateBufferSize(long bufferSize);

private:
  static bool Load(TMultiFileBuffer& owner, TBuffer& buffer);
  TFile& File() const;
  void WriteOutBlock(TBuffer& buffer);

  long m_writeBlockSize;
  long m_reserved1;
  long m_reserved2;
};

// Buffers are views of the mapping; writes go straight into it.
class BASCOR_API TMappedBufferedFile : public TBufferedFile {
public:
  static TBufferedFile* Register(TMultiFileBuffer& owner, int channel, TMemoryMappedFile& file,
                                 long dataStart, long dataLength, long elementsPerFrame,
                                 long elementSize, long bufferSize, bool openSize);

  // Buffer size 0 maps the whole data as one buffer.
  TMappedBufferedFile(TFileObject& file, long dataStart, long dataLength, long elementsPerFrame,
                      long elementSize, long bufferSize, bool openSize);
  TMappedBufferedFile(TMappedBufferedFile const&) = default;
  ~TMappedBufferedFile() override;

protected:
  void OnWriteBufferRequest(long offset, TBuffer& buffer, bool newBuffer) override;
  void OnDataRequest(long offset, TBuffer& buffer, bool forward, TBuffer* hint) override;
  void FlushCurrentWriteBuffer(long upTo) override;
  void ValidateWriting(long upTo, long newFileSize, unsigned long reopenFlags,
                       bool reopen) override;
  void AdjustWriteBufferSize() override;
  static long ValidateBufferSize(long bufferSize);

private:
  static bool Load(TMultiFileBuffer& owner, TBuffer& buffer);
};

#endif
