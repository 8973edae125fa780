# One set of build settings for the whole tree.
#  guidepost_warnings: the warnings every target of ours compiles with;
#    GUIDEPOST_WERROR (on in CI) makes them errors.
#  guidepost_build_settings: the warnings plus the strict Qt settings of the
#    programs' own code: no implicit casts between 8-bit strings and QString,
#    no Qt keywords (signals, slots, emit), no connect() that narrows an
#    argument, nothing Qt deprecated up to 6.4 (the oldest Qt we build with;
#    _BEFORE is how Qt 6.4 spells _UP_TO).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

option(GUIDEPOST_WERROR "Treat warnings as errors (the CI build)" OFF)

add_library(guidepost_warnings INTERFACE)
target_compile_options(guidepost_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  $<$<BOOL:${GUIDEPOST_WERROR}>:-Werror>)

add_library(guidepost_build_settings INTERFACE)
target_link_libraries(guidepost_build_settings INTERFACE guidepost_warnings)
target_compile_definitions(guidepost_build_settings INTERFACE
  QT_NO_KEYWORDS
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)
