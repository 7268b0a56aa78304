# LibreOffice SDK: headers generated once into the build tree, defines and libraries on one
# INTERFACE target. Only the LibreOffice backend may link it.
set(LO_PROGRAM_DIR "/usr/lib/libreoffice/program" CACHE PATH "LibreOffice program folder")
set(LO_SDK_DIR "/usr/lib/libreoffice/sdk" CACHE PATH "LibreOffice SDK folder")

set(_uno_out "${CMAKE_BINARY_DIR}/uno-headers")
set(_uno_stamp "${_uno_out}/.stamp")
set(_uno_rdbs "${LO_PROGRAM_DIR}/types.rdb" "${LO_PROGRAM_DIR}/types/offapi.rdb")

add_custom_command(
    OUTPUT "${_uno_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${_uno_out}"
    COMMAND "${LO_SDK_DIR}/bin/cppumaker" -Gc "-O${_uno_out}" ${_uno_rdbs}
    COMMAND "${CMAKE_COMMAND}" -E touch "${_uno_stamp}"
    DEPENDS ${_uno_rdbs}
    COMMENT "Generating UNO C++ headers"
    VERBATIM)
add_custom_target(uno_headers DEPENDS "${_uno_stamp}")

add_library(uno_sdk INTERFACE)
add_dependencies(uno_sdk uno_headers)
target_include_directories(uno_sdk SYSTEM INTERFACE /usr/include/libreoffice "${_uno_out}")
target_compile_definitions(uno_sdk INTERFACE LINUX UNX CPPU_ENV=gcc3
    TOBRANE_LO_PROGRAM_DIR="${LO_PROGRAM_DIR}")
target_link_directories(uno_sdk INTERFACE "${LO_SDK_DIR}/lib")
target_link_libraries(uno_sdk INTERFACE uno_cppu uno_cppuhelpergcc3 uno_sal uno_salhelpergcc3)
target_link_options(uno_sdk INTERFACE "LINKER:-rpath,${LO_PROGRAM_DIR}")
