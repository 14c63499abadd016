#include "foundation/files/TParallelWriter.h"

#include <windows.h>

TParallelWriter::TParallelWriter()
    : TThread("TParallelWriter"), m_queue(true, nullptr), m_work(false, false), m_workFlag(false),
      m_stop(false) {}

TParallelWriter::~TParallelWriter() {
  if (IsRunning()) {
    m_stop = true;
    m_workFlag = true;
    m_work.SetTrue();
  }
  SetAutoDeathMode(false);
}

bool TParallelWriter::Start() {
  if (IsRunning()) {
    return true;
  }
  WaitForEnd(INFINITE);
  m_stop = false;
  return SetupAndRun(this, 0, false, 0);
}

bool TParallelWriter::IsRunning() {
  return IsCreated() && !IsTerminated();
}

long TParallelWriter::GetQueuedCount() const {
  TAutoCriticalSection lock(m_lock);
  return m_queue.GetCount();
}

void TParallelWriter::End() {
  while (IsRunning() && GetQueuedCount() != 0) {
    Sleep(20);
  }
  m_stop = true;
  m_workFlag = true;
  m_work.SetTrue();
  WaitForEnd(INFINITE);
}

unsigned long TParallelWriter::MainLoop() {
  while (!m_stop) {
    m_work.WaitForIt(INFINITE);
    if (m_stop) {
      break;
    }
    TListElement* block = nullptr;
    {
      TAutoCriticalSection lock(m_lock);
      block = m_queue.DetachFirst();
      if (block == nullptr) {
        m_workFlag = false;
        m_work.SetFalse();
      }
    }
    if (block != nullptr) {
      block->Delete();
    }
  }
  return 0;
}
