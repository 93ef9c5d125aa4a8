# Installs the build tree into a fresh prefix, then builds and runs the consumer project against
# it twice: once through find_package, once through pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
    endif()
    set(last_output "${output}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(expected include/immersa/EffectEntry.h include/immersa/ClassificationSchemes.h
                 include/immersa/Immersa.h lib/libImmersaLib.so lib/pkgconfig/immersa.pc
                 lib/cmake/ImmersaLib/ImmersaLibConfig.cmake bin/immersa
                 lib/immersa/plugins.csv lib/immersa/plugins/glowpane.so)
    if(NOT EXISTS ${prefix}/${expected})
        message(FATAL_ERROR "the install lacks ${expected}")
    endif()
endforeach()

set(expected_line "ImmersaLib 0.1.0 Light urn:mpeg:mpeg-v:01-SI-LocationCS-NS:*")

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
run(${WORK_DIR}/cmake-build/consumer)
if(NOT last_output MATCHES "${expected_line}")
    message(FATAL_ERROR "find_package consumer printed: ${last_output}")
endif()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs immersa OUTPUT_VARIABLE flags
                RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know immersa")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++17 ${SOURCE_DIR}/consumer.cpp ${flags} -Wl,-rpath,${prefix}/lib
    -o ${WORK_DIR}/pkgconfig-consumer)
run(${WORK_DIR}/pkgconfig-consumer)
if(NOT last_output MATCHES "${expected_line}")
    message(FATAL_ERROR "pkg-config consumer printed: ${last_output}")
endif()
