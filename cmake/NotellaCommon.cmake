# One interface target carries the language level, warnings and Qt strictness
# for every library and executable of the project.
add_library(notella_common INTERFACE)
target_compile_features(notella_common INTERFACE cxx_std_20)
target_compile_options(notella_common INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(notella_common INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_STRICT_ITERATORS)
if(NOTELLA_SANITIZE)
  target_compile_options(notella_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(notella_common INTERFACE -fsanitize=address,undefined)
endif()
if(NOTELLA_FUZZ)
  target_compile_options(notella_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(notella_common INTERFACE -fsanitize=address,undefined)
endif()
if(NOTELLA_WERROR)
  target_compile_options(notella_common INTERFACE -Werror)
endif()
