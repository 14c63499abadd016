// What a folder traversal tells its callbacks and what they answer: a found
// file or a folder entered or left, and per folder a changed search pattern
// with names taken or left out besides its patterns.
#ifndef FOUNDATION_FILES_FOLDERTRAVERSAL_H
#define FOUNDATION_FILES_FOLDERTRAVERSAL_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

struct _WIN32_FIND_DATAA;
class TFileName;
class TFileSearchPattern;

enum EFoundFileType { FFT_File = 0, FFT_EnterFolder = 1, FFT_LeaveFolder = 2 };

// For a file every answer but FFR_Stop goes on; for a folder being left every
// answer but FFR_Continue stops.
enum EFoundFileResult { FFR_Stop = 0, FFR_Continue = 1, FFR_SkipFolder = 2, FFR_FilesOnly = 3 };

// Other values act as USP_Keep.
enum EUpdateSearchPatternResult {
  USP_UseNew = 0,
  USP_UseNewAsIs = 1,
  USP_Keep = 2,
  USP_SkipFolder = 3,
  USP_Stop = 4
};

typedef EFoundFileResult (*TFoundFileCallback)(TFileName const& name, EFoundFileType type,
                                               _WIN32_FIND_DATAA const& data, void* userData);
typedef EUpdateSearchPatternResult (*TUpdateSearchPatternCallback)(
    TFileSearchPattern const* current, bool& changed, TFileSearchPattern& newPattern,
    TArray<TString<unsigned short>>& includeNames, TArray<TString<unsigned short>>& excludeNames,
    TString<unsigned short>& alwaysName, void* param1, void* param2);

// The DOS wildcard match of name against pattern, without case.
BASCOR_API bool MatchFileName(unsigned short const* pattern, unsigned short const* name);

// The default pattern update: param1 names a tag file (16-bit title) in each
// folder, param2 the section key (16-bit) whose lines give that folder's
// pattern. Include lines "<name>" name files of the application's folder only.
BASCOR_API EUpdateSearchPatternResult UpdateSearchPatternFromTagFile(
    TFileSearchPattern const* current, bool& changed, TFileSearchPattern& newPattern,
    TArray<TString<unsigned short>>& includeNames, TArray<TString<unsigned short>>& excludeNames,
    TString<unsigned short>& alwaysName, void* param1, void* param2);

#endif
