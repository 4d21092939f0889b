# Writes a C++ source that compiles every file of a folder (dot-files included)
# into the program and lists them as an orvane::assets::Tree.
# Run as: cmake -DROOT=<dir> -DOUT=<file.cpp> -DFUNC=<qualified function> -DSYM=<symbol prefix> -P embed_tree.cmake
if(NOT IS_DIRECTORY "${ROOT}" OR NOT EXISTS "${ROOT}/index.html" AND NOT ALLOW_NO_INDEX)
  message(FATAL_ERROR
    "Console build output not found at '${ROOT}' (no index.html). Build the console first "
    "(`make console`), or configure with -DORVANE_CONSOLE_DIST=<dir> (host/core/fixture-console is a "
    "placeholder tree that says the console is not built).")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT files)

set(asm "")
set(decl "")
set(entries "")
set(i 0)
foreach(rel IN LISTS files)
  set(abs "${ROOT}/${rel}")
  file(SHA256 "${abs}" digest)
  string(REPLACE "\\" "\\\\" asm_path "${abs}")
  string(REPLACE "\"" "\\\"" asm_path "${asm_path}")
  string(REPLACE "\\" "\\\\" c_path "/${rel}")
  string(REPLACE "\"" "\\\"" c_path "${c_path}")
  set(s "${SYM}_${i}")
  # The digest makes this source change whenever the file's bytes change.
  string(APPEND asm "// ${digest}\n"
    "__asm__(\".section .rodata.${s},\\\"a\\\"\\n.balign 16\\n.hidden ${s}\\n.globl ${s}\\n${s}:\\n"
    ".incbin \\\"${asm_path}\\\"\\n.hidden ${s}_end\\n.globl ${s}_end\\n${s}_end:\\n.byte 0\\n.previous\\n\");\n")
  string(APPEND decl "extern \"C\" const char ${s}[];\nextern \"C\" const char ${s}_end[];\n")
  string(APPEND entries "    {\"${c_path}\", std::string_view(${s}, static_cast<std::size_t>(${s}_end - ${s}))},\n")
  math(EXPR i "${i} + 1")
endforeach()

if(i EQUAL 0)
  set(table "static const orvane::assets::File* const files = nullptr;\n")
else()
  set(table "static const orvane::assets::File files[] = {\n${entries}  };\n")
endif()

string(REGEX MATCH "^(.*)::([^:]+)$" _ "${FUNC}")
set(ns "${CMAKE_MATCH_1}")
set(fname "${CMAKE_MATCH_2}")
set(content "// Generated at build time from ${ROOT}; do not edit.\n#include \"orvane/assets.h\"\n\n${asm}\n${decl}\n"
  "namespace ${ns} {\nconst orvane::assets::Tree& ${fname}();\nconst orvane::assets::Tree& ${fname}() {\n  ${table}  static const orvane::assets::Tree tree{files, ${i}};\n  return tree;\n}\n}  // namespace ${ns}\n")

file(WRITE "${OUT}.tmp" "${content}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
