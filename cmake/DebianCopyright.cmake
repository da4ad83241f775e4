# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
#
# The package's copyright file, made from .reuse/dep5 and LICENSES/ so that the licence of each
# file is written down once. Both use Debian's machine-readable copyright format; the file headers
# that REUSE reads stand for the paragraph "Files: *", which goes in right after the header.
# Usage: cmake -DSOURCE=<source dir> -DOUTPUT=<file> -P DebianCopyright.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE}/.reuse/dep5 dep5)
string(FIND "${dep5}" "\n\n" split)
string(SUBSTRING "${dep5}" 0 ${split} header)
string(SUBSTRING "${dep5}" ${split} -1 stanzas)
string(STRIP "${stanzas}" stanzas)

# Every licence the stanzas name has its text in LICENSES/.
string(REGEX MATCHALL "\nLicense: [^\n]+" named "\n${stanzas}")
set(licences MIT)
foreach(line IN LISTS named)
  string(REGEX REPLACE "\nLicense: " "" id "${line}")
  list(APPEND licences ${id})
endforeach()
list(REMOVE_DUPLICATES licences)

set(texts "")
foreach(id IN LISTS licences)
  file(STRINGS ${SOURCE}/LICENSES/${id}.txt lines)
  # The text's own title and its placeholder copyright line stand above the terms; the
  # paragraphs above say who holds the copyright.
  list(FIND lines "Copyright (c) <year> <copyright holders>" placeholder)
  if(placeholder GREATER -1)
    math(EXPR first "${placeholder} + 1")
    list(SUBLIST lines ${first} -1 lines)
    list(POP_FRONT lines)
  endif()
  set(body "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND body "\n .")
    else()
      string(APPEND body "\n ${line}")
    endif()
  endforeach()
  string(APPEND texts "\n\nLicense: ${id}${body}")
endforeach()

file(WRITE ${OUTPUT} "${header}

Files: *
Copyright: 2026 Lorvane developers
License: MIT

${stanzas}${texts}
")
