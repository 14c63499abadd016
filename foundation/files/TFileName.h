// The name of a file or folder as 16-bit text, with its drive (a letter or a
// network share), its folder elements, title and extension, the rules of a
// well-formed name, and the transformations into full, relative, short, long
// and volume forms. Every system call on a name goes through the system's 8-bit
// function, the name converted through the library code page.
#ifndef FOUNDATION_FILES_TFILENAME_H
#define FOUNDATION_FILES_TFILENAME_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/core/TFlexHashMapImp.h"
#include "foundation/core/TFlexList.h"
#include "foundation/text/LString.h"
#include "foundation/text/TString.h"

#include <cstddef>

struct HINSTANCE__;
template <class T> class TStringPattern;

enum EPresetPath {
  PP_CurrentPath = 0,
  PP_ApplicationPath = 1,
  PP_WindowsPath = 2,
  PP_TempPath = 3
};

enum EForbiddenFilenameCharacter {
  FFC_Element = 0,
  FFC_Path = 1,
  FFC_PathPattern = 2,
  FFC_ElementPattern = 3
};

// The default folder of ImposeFullFileName.
enum EDefPath { DP_ApplicationPath = 0, DP_CurrentPath = 1, DP_WindowsPath = 2, DP_GivenPath = 3 };

// The forms made by TFileName::Transform.
enum EPathMode {
  PM_Title = 1,
  PM_NoDrive = 2,
  PM_VolumeName = 3,
  PM_RelativeToFolderOf = 4,
  PM_RelativeTo = 5
};

// Whether text opens with two backslashes.
BASCOR_API bool IsUncFileName(unsigned short const* text);
// Whether text starts with a drive letter and ':' or with a UNC root.
BASCOR_API bool ContainsDrive(unsigned short const* text);

class BASCOR_API TFileName : public THashableElement {
public:
  TFileName();
  TFileName(TString<char> const& name);
  TFileName(char const* name);
  TFileName(TString<unsigned short> const& name);
  TFileName(unsigned short const* name);
  // A folder and a title joined by Append.
  TFileName(unsigned short const* folder, unsigned short const* title);
  TFileName(unsigned short const* folder, char const* title);
  TFileName(char const* folder, unsigned short const* title);
  TFileName(char const* folder, char const* title);
  TFileName(TFileName const& other);
  // The module's file name.
  explicit TFileName(HINSTANCE__* module);
  explicit TFileName(EPresetPath preset);
  ~TFileName() override;

  // 8-bit texts reset the value; 16-bit texts keep it.
  TFileName& operator=(char const* name);
  TFileName& operator=(TString<char> const& name);
  TFileName& operator=(TString<unsigned short> const& name);
  TFileName& operator=(unsigned short const* name);
  TFileName& operator=(TFileName const& other);

  operator unsigned short const*() const { return m_name.c_str(); }
  TString<unsigned short> const& GetName() const { return m_name; }
  unsigned long GetLength() const { return m_name.GetLength(); }
  bool IsEmpty() const { return m_name.IsEmpty(); }
  long GetValue() const { return m_value; }
  void SetValue(long value) { m_value = value; }

  // Heap copies come from the strings' heap.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t, void* place) { return place; }
  static void operator delete(void* p);
  static void operator delete(void*, void*) {}

  // Standard folders, from the system; a failing call gives an empty name.
  static TFileName GetApplicationFileName();
  static TFileName GetApplicationPath();
  static TFileName GetCurrentPath();
  static TFileName GetWindowsPath();
  // The current folder when the system names no temporary one.
  static TFileName GetTempPathA();
  static TString<unsigned short> GetCurrentDrive();
  static TString<unsigned short> GetApplicationDrive();
  static TString<unsigned short> GetWindowsDrive();
  bool SetAsCurrentPath() const;

  // A name with a drive as it is; any other appended to the application folder.
  static TFileName CreateApplicationRelative(unsigned short const* name);
  static TFileName CreateApplicationRelative(char const* name);
  static TFileName CreateApplicationRelative(TString<unsigned short> const& name);
  static TFileName CreateApplicationRelative(char const* root, char const* suffix, char const* ext);
  // root, suffix (when not null), and "." and ext (when ext is not null).
  static TString<unsigned short> RootSuffixExt(char const* root, char const* suffix,
                                               char const* ext);

  // The drive: a letter alone (index = letter - 'A'), or a UNC root with its
  // two backslashes (index -1); withSeparator adds ":\" or "\".
  TString<unsigned short> GetDrive(int* index, bool withSeparator) const;
  int GetDriveIndex() const;
  bool IsUNC() const;
  bool IsOnlyDrive() const;
  bool ContainsDrive() const;
  // A letter (with or without ':') or a UNC root replaces the drive.
  void SetDrive(TString<unsigned short> const& drive);
  void SetDrive(int index);
  void RemoveDrive(bool keepLeadingSeparator);

  void Append(unsigned short const* title);
  TFileName GetPath() const;
  // Never cuts into a UNC root.
  void StripRightPathElement();
  void StripLeftPathElement(TString<unsigned short>* removed);
  TString<unsigned short> GetTitle(bool withExtension) const;
  // extensions is a list like "wav|aif" of the extensions that count as such.
  void SetTitle(unsigned short const* title, bool keepExtension, unsigned short const* extensions);
  bool HasTitle(unsigned short const* title) const;
  bool HasExtension(unsigned short const* extensions) const;
  void RemoveWildCharTitle();
  // "~" makes a.wav into a.~av, and gives "bak" to a name without extension.
  void SetBackupExtension(unsigned short const* ext);

  // Backslash, then slash.
  static unsigned short const* GetPathSeparators();
  static unsigned short const* GetForbiddenCharacters(EForbiddenFilenameCharacter kind);
  // where: 4 the end, 1 the start, 5 both.
  void ImposePathSeparator(int where);
  void RemovePathSeparator(int where);
  void RemovePathSeparatorDoubloons();

  // The root (drive, "X:\" or "\\server\share\" with separators) and the
  // non-empty elements after it.
  void Explode(TString<unsigned short>* root, TFlexList<LString<unsigned short>>* elements,
               bool withSeparator) const;
  void Explode(TArray<TString<unsigned short>>& pieces) const;

  bool HasGoodFormat(bool acceptDriveOnly) const;
  void ImposeGoodFormat();
  static bool HasGoodElementFormat(TString<unsigned short> const& element);
  // Returns whether the element is not empty.
  static bool ImposeGoodElementFormat(TString<unsigned short>& element, bool trimBlanks,
                                      bool nonEmpty);
  static bool ImposeGoodDriveFormat(TString<unsigned short>& drive);

  // Names ignoring case, then the values.
  int Compare(TObject const& other, int mode) const override;
  bool ExistEqual(TObject const& other, int mode) const override;
  TObject* CreateClone(void* data) const override;
  unsigned int GetHashedValue() const override;
  // A group (tag, index) with the name as 8-bit text "str" and the value "val".
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  // False, and nothing changed, when the group is missing.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;
  int CompareTitles(TFileName const& other) const;
  int CompareExtensions(TFileName const& other) const;

  // Transformations.
  TFileName& ImposeFullFileName(EDefPath def, unsigned short const* given);
  // Removes "." and ".." elements; ".." never climbs above the root.
  TFileName& Actualize();
  static TFileName GetRelativeFileName(TFileName const& base, TFileName const& target);
  void MakeRelativeTo(TFileName const& base);
  static TFileName GetAbsoluteFileName(TFileName const& base, TFileName const& name);
  // Whether other is this folder or one of its parents, element by element.
  bool IsEqualOrSubFolderTo(TFileName const& other) const;
  bool ExistCommonPathWith(TFileName const& other) const;
  TFileName FindCommonPathWith(TFileName const& other) const;
  void ConvertToShortFormat();
  void ConvertToLongFormat();
  bool IsLongFileName() const;
  TString<unsigned short> GetSummary(unsigned long maxLength) const;
  TFileName& Transform(EPathMode mode, TFileName const& base, TString<unsigned short> const& prefix,
                       bool keepDot);
  void PrependVolumeName(TString<unsigned short> const& volume);

private:
  void AppendTitleAndMakeFullFileName(unsigned short const* title) { Append(title); }
  void Assign(TFileName const& other);

  TString<unsigned short> m_name;
  long m_value;
};

// Keeps one entry per root in list, cut down to the folder common to every
// name stored for that root.
BASCOR_API void StoreRootMostDrive(TFileName const& name, TFlexList<TFileName>& list);
// "{C}" for a letter drive, "{server}{share}" for a UNC root.
BASCOR_API TString<unsigned short> EncodeVolumeName(TString<unsigned short> const& drive);
BASCOR_API TString<unsigned short> DecodeVolumeName(TString<unsigned short> const& text);

// The text of a failure that names its file: text, two line feeds, "(", the
// name's full path and ")".
BASCOR_API TString<char> GetMessageWithFileName(char const* text, TFileName const& name);
// Replaces a leading volume name with its drive. pattern may hold a prepared
// brace-group pattern ("/{[^/{/}//\\]+/}"); without one the groups are matched
// directly.
BASCOR_API void DecodeFileName(TFileName& name, TStringPattern<unsigned short>* pattern);

#endif
