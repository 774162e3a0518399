# cmake/module_exports.cmake: what kova must offer kova.ovr, read from the built
# module file (cmake -DNM=... -DMODULE=... -DOUT=... -P module_exports.cmake).
# kova exports only the symbols the module names (not its whole symbol table: fewer
# lookups at every start), and keeps from the static C++ runtime the parts only the
# module uses, so that the process holds one copy of that runtime. Data the module
# defines is exported too where kova has it, so that both bind to kova's one copy
# (inline and template objects), as with a full export; the module binds its own
# functions to itself (-Bsymbolic-functions), so their names need no export.
# OUT.list: the dynamic list; OUT.rsp: linker options naming every symbol the
# module needs as undefined, so that the static archives provide it.
execute_process(COMMAND ${NM} -D --format=posix ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
set(needed "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ @]+)(@[^ ]*)? ([A-Za-z]) ")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(kind ${CMAKE_MATCH_3})
  # The loader's own hooks and the table, which kova looks up with dlsym.
  if(name MATCHES "^(_ITM_|__gmon_start__|__cxa_finalize|kova_command_table$)")
    continue()
  endif()
  if(kind STREQUAL "U")
    string(APPEND exported "  ${name};\n")
    string(APPEND needed "--undefined=${name}\n")
  elseif(NOT kind MATCHES "^[TtWi]$")
    string(APPEND exported "  ${name};\n")  # data the module defines too: one copy
  endif()
endforeach()
file(WRITE ${OUT}.list.new "{\n${exported}};\n")
file(WRITE ${OUT}.rsp.new "${needed}")
# Rewritten only when changed, so that an unchanged module does not relink kova.
foreach(kind list rsp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.${kind}.new ${OUT}.${kind})
  file(REMOVE ${OUT}.${kind}.new)
endforeach()
