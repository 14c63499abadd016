/*
 * Hands out one program-wide hooks record, built on the first call with its hooks null.
 */
#include "program/audio/format/AudioFileHooks.h"

TAudioFileHooks& AudioFileHooks() {
  static TAudioFileHooks hooks;
  return hooks;
}
