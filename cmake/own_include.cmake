# zintra_own_include(<target> <folder>): <target> shows the tree's <folder>
# (its headers included as "<folder>/name.h") and nothing else of the tree:
# the include root is a folder of the build holding only a link to it, so
# an include of any other folder's header fails, as a layer's include/
# makes it fail.
function(zintra_own_include target folder)
  set(root "${PROJECT_BINARY_DIR}/include_roots/${target}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
