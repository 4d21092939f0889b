# orvane_embed_tree(<target> ROOT <dir> FUNC <qualified function> [ALLOW_NO_INDEX])
# Makes a static library <target> defining `const orvane::assets::Tree& FUNC()`
# over every file of <dir>. The listing is regenerated on every build; the
# source only changes (and recompiles) when a file was added, removed or changed.
function(orvane_embed_tree target)
  cmake_parse_arguments(ARG "ALLOW_NO_INDEX" "ROOT;FUNC" "" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_tree.cpp")
  string(MAKE_C_IDENTIFIER "orvane_emb_${target}" sym)
  set(allow "")
  if(ARG_ALLOW_NO_INDEX)
    set(allow "-DALLOW_NO_INDEX=ON")
  endif()
  add_custom_target(${target}_scan
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DOUT=${out} -DFUNC=${ARG_FUNC} -DSYM=${sym} ${allow}
            -P ${ORVANE_CORE_DIR}/cmake/embed_tree.cmake
    BYPRODUCTS ${out}
    COMMENT "Embedding ${ARG_ROOT}"
    VERBATIM)
  add_library(${target} STATIC ${out})
  add_dependencies(${target} ${target}_scan)
  target_link_libraries(${target} PUBLIC orvane_core_headers)
endfunction()
