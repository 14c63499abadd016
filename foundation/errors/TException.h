// The system's exceptions and the one way they are raised. AException is the
// root of every exception class; TException carries a message text, a second
// text and an error code. TExceptionThrower throws, or in posting mode hands a
// heap copy to a registered window or to the main thread (message 0x83EB).
#ifndef FOUNDATION_ERRORS_TEXCEPTION_H
#define FOUNDATION_ERRORS_TEXCEPTION_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

#include <cstdint>

// The message that carries a posted exception: wParam 0, lParam the address of
// a TException allocated with new, which the receiver takes with
// ClaimPostedException (foundation/errors/PostedException.h) and then owns.
constexpr unsigned int kPostedExceptionMessage = 0x83EB;

class BASCOR_API AException {
public:
  explicit AException(TString<char> const& why);
  AException(AException const& other);
  AException& operator=(AException const& other);
  virtual ~AException();

  // Empty when there is no text (also when its allocation failed).
  TString<char> const& why() const;
  [[noreturn]] void raise() const;

protected:
  AException();

private:
  TString<char>* m_why;
};

struct BASCOR_API TException : public AException {
  TException();
  // A null or empty text is no text.
  explicit TException(char const* text);
  TException(char const* text, char const* text2);
  TException(char const* text, unsigned long code);
  TException(char const* text, char const* text2, unsigned long code);
  TException(TException const& other);
  TException& operator=(TException const& other);
  ~TException() override;

  // "" when there is no text.
  char const* GetText() const;
  char const* GetSecondText() const;
  bool HasText() const { return m_text != nullptr; }
  bool HasSecondText() const { return m_text2 != nullptr; }
  unsigned long GetErrorCode() const { return m_code; }

  // The window to which posting-mode exceptions go; 0 removes it, and they go
  // to the main thread again. Set by the main thread only.
  static void NotifyPostHandle(std::uintptr_t window);
  static std::uintptr_t GetPostHandle();

private:
  void Assign(char const* text, char const* text2);
  void FreeTexts();

  std::uint32_t m_code;
  std::int32_t m_reserved;
  TString<char>* m_text;
  TString<char>* m_text2;
};

// A message id, raised with its localized text.
struct TResMess {
  explicit TResMess(int id) : id(id) {}
  int id;
};

class BASCOR_API TExceptionThrower {
public:
  // Without post the thrower throws. With post it targets the registered post
  // window when there is one, otherwise the main thread.
  explicit TExceptionThrower(bool post);
  TExceptionThrower(TExceptionThrower const& other) = default;
  TExceptionThrower& operator=(TExceptionThrower const& other) = default;

  // In posting mode these return after posting: the caller must return on
  // its own.
  void SetAndThrow();
  void SetAndThrow(TException const& exception);
  void SetAndThrow(char const* text);
  void SetAndThrow(char const* text, char const* text2);
  void SetAndThrow(char const* text, unsigned long code);
  void SetAndThrow(char const* text, char const* text2, unsigned long code);
  void SetAndThrow(TResMess text);
  void SetAndThrow(TResMess text, TResMess text2);
  void SetAndThrow(TResMess text, unsigned long code);
  void SetAndThrow(TResMess text, TResMess text2, unsigned long code);

  bool IsPosting() const { return m_thread != kNoThread || m_window != 0; }

private:
  static constexpr std::uint32_t kNoThread = 0xFFFFFFFFu;

  std::uint32_t m_thread;
  std::uintptr_t m_window;
};

// Makes failed allocations (new, and malloc too) raise a TException with the
// text "Out of memory". Runs at library load; may be called again.
BASCOR_API void InitExceptionHandler();

#endif
